#!/usr/bin/env python3
"""Prints the goals of bench/goals.tsv next to what Google Benchmark measured.

    bench_table.py [--strict] GOALS_TSV RESULT_JSON...

The results are --benchmark_out_format=json files. Exit status: 0, or 1 with
--strict when a goal is missed or its benchmark failed; 2 for a bad goals file.
"""
import json
import math
import os
import re
import statistics
import sys

TIME_TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
# Parts of a benchmark's name that say how it was run, not what it measures.
RUN_PART = re.compile(r"^(iterations|repeats|threads|min_time|min_warmup_time):|^(manual_time|real_time|process_time)$")


class GoalError(Exception):
    pass


def base_name(name):
    return "/".join(p for p in name.split("/") if not RUN_PART.match(p))


def read_goals(path):
    goals = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            fields = re.split(r"\t+", line.strip())
            where = f"{path}:{number}"
            if len(fields) != 7:
                raise GoalError(f"{where}: expected 7 tab-separated fields, found {len(fields)}")
            bench, measure, baseline, comparison, limit, unit, description = fields
            if comparison not in ("<=", ">="):
                raise GoalError(f"{where}: comparison must be <= or >=, not {comparison!r}")
            try:
                limit = float(limit)
            except ValueError:
                raise GoalError(f"{where}: goal {limit!r} is not a number") from None
            goals.append(dict(bench=bench, measure=measure, base=None if baseline == "-" else baseline,
                              comparison=comparison,
                              limit=limit, unit=unit, description=description))
    return goals


def read_results(paths):
    """Benchmark name -> {"runs": [entries], "median": entry, "error": message}."""
    results = {}
    for path in paths:
        # a program whose benchmarks the filter all left out writes an empty file
        if not os.path.exists(path) or os.path.getsize(path) == 0:
            continue
        try:
            with open(path, encoding="utf-8") as f:
                data = json.load(f)
        except (OSError, ValueError) as e:
            print(f"bench: cannot read {path}: {e}", file=sys.stderr)
            continue
        for entry in data.get("benchmarks", []):
            name = base_name(entry.get("run_name", entry["name"]))
            r = results.setdefault(name, {"runs": [], "median": None, "error": None})
            if entry.get("error_occurred"):
                r["error"] = entry.get("error_message") or "error"
            elif entry.get("run_type") == "aggregate":
                if entry.get("aggregate_name") == "median":
                    r["median"] = entry
            else:
                r["runs"].append(entry)
    return results


def entry_value(entry, measure):
    if measure in ("real_time", "cpu_time"):
        return entry[measure] * TIME_TO_MS[entry.get("time_unit", "ns")]
    return float(entry[measure])


def measured(results, bench, measure):
    """The measure's sum (parts joined by +), or raises LookupError with the reason."""
    r = results.get(bench)
    if r is None:
        raise LookupError("not run")
    if r["error"]:
        raise LookupError("error: " + r["error"])
    entries = [r["median"]] if r["median"] else r["runs"]
    if not entries:
        raise LookupError("not run")
    total = 0.0
    for part in measure.split("+"):
        try:
            total += statistics.median(entry_value(e, part) for e in entries)
        except KeyError:
            raise LookupError(f"error: {bench} has no {part}") from None
    return total


def fmt(value):
    if math.isinf(value) or math.isnan(value):
        return str(value)
    a = abs(value)
    digits = 0 if a >= 100 else 1 if a >= 10 else 2
    return f"{value:,.{digits}f}"


def evaluate(goal, results):
    """(measured text, result, detail). A ratio is the measure's numerator over its
    denominator (a/b), or over the same measure of the baseline benchmark."""
    try:
        numerator, _, denominator = goal["measure"].partition("/")
        value = measured(results, goal["bench"], numerator)
        base = None
        if denominator:
            base = measured(results, goal["bench"], denominator)
        elif goal["base"]:
            base = measured(results, goal["base"], numerator)
        detail = ""
        if base is not None:
            detail = f"{fmt(value)} / {fmt(base)}"
            value = value / base if base else math.inf
    except LookupError as e:
        reason = str(e)
        if reason == "not run":
            return "-", "not run", ""
        return "-", "ERROR", reason.removeprefix("error: ")
    met = value <= goal["limit"] if goal["comparison"] == "<=" else value >= goal["limit"]
    return f"{fmt(value)} {goal['unit']}", ("met" if met else "MISSED"), detail


def main(argv):
    strict = "--strict" in argv
    args = [a for a in argv if a != "--strict"]
    if not args:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        goals = read_goals(args[0])
    except (OSError, GoalError) as e:
        print(f"bench: {e}", file=sys.stderr)
        return 2
    results = read_results(args[1:])

    header = ("Goal", "Measured", "Goal", "Result", "Detail")
    rows = []
    for g in goals:
        text, result, detail = evaluate(g, results)
        limit = f"{g['comparison']} {g['limit']:g} {g['unit']}"
        rows.append((g["description"], text, limit, result, detail))
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(len(header))]
    right = {1, 2}

    def line(cells):
        out = [c.rjust(w) if i in right else c.ljust(w) for i, (c, w) in enumerate(zip(cells, widths))]
        return "  ".join(out).rstrip()

    print(line(header))
    print("  ".join("-" * w for w in widths))
    for r in rows:
        print(line(r))

    counts = {k: sum(1 for r in rows if r[3] == k) for k in ("met", "MISSED", "ERROR", "not run")}
    summary = f"{counts['met']} of {len(rows)} goals met"
    if counts["MISSED"]:
        summary += f", {counts['MISSED']} missed"
    if counts["ERROR"]:
        summary += f", {counts['ERROR']} with errors"
    if counts["not run"]:
        summary += f", {counts['not run']} not run"
    print()
    print(summary + ".")
    return 1 if strict and (counts["MISSED"] or counts["ERROR"]) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
