// What a lost connection costs an operator: the time from the end of the
// module's backend (ended by the server) to the next statement that succeeds,
// the session found again and set up as before, with its private rows.
#include "frame/session.h"
#include "support/testdb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {

void BM_ReconnectAfterBackendEnds(benchmark::State &state)
{
    execSql(QStringLiteral("INSERT INTO vanto.clausula_in (chave, numero) VALUES (77, 1)"));
    double worst = 0;
    for (auto _ : state) {
        const qint64 pid = sqlValue(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        // returns once the backend is gone
        if (!adminValue(QStringLiteral("SELECT pg_terminate_backend(:P, 10000)"), {{QStringLiteral("P"), pid}}).toBool())
            state.SkipWithError("the backend did not end");
        QElapsedTimer t;
        t.start();
        const int rows = sqlValue(QStringLiteral("SELECT count(*) FROM vanto.clausula_in WHERE chave = 77")).toInt();
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        if (rows != 1)
            state.SkipWithError("the session's keyed list did not follow it");
        worst = std::max(worst, seconds * 1000);
        state.SetIterationTime(seconds);
    }
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_ReconnectAfterBackendEnds)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    usePrivateUserFolders();
    QCoreApplication app(argc, argv);
    TestDatabase &db = TestDatabase::instance();
    db.connectModule();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TestDatabase::release();
    return 0;
}
