/*
 * Turns structured predicates into filter trees, binds them to a dataset's fields, and tests rows
 * either one at a time or column by column over cached typed copies. Each Filter factory makes an
 * immutable shared node, and the combine step keeps And and Or trees flat. The BoundFilter
 * constructor calls bind, which resolves field names, coerces literals to the field type and
 * prepares each Like pattern. matches() walks the bound tree for one row, while select() reads
 * FilterColumns, which caches per-field numbers, date keys and text codes until the store's
 * generation changes. order() and compareRows() rank rows by the same rules: ascending, nulls
 * last, texts by code point.
 */
#include "dataset/filter.h"
#include "dataset/field.h"
#include "frame/errors.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringMatcher>
#include <algorithm>
#include <limits>
#include <numeric>
#include <unordered_set>

// Every leaf is built here; only Like passes a case sensitivity other than the case-sensitive
// default.
Filter Filter::leaf(Op op, const QString &field, const QVariantList &values, Qt::CaseSensitivity cs)
{
    auto n = std::make_shared<Node>();
    n->op = op;
    n->field = field;
    n->values = values;
    n->cs = cs;
    return Filter(std::move(n));
}

// A null value is kept in the list as it is; bind later turns it into a null test (testsNull).
Filter Filter::eq(const QString &f, const QVariant &v) { return leaf(Op::Eq, f, {v}); }
Filter Filter::ne(const QString &f, const QVariant &v) { return leaf(Op::Ne, f, {v}); }
Filter Filter::lt(const QString &f, const QVariant &v) { return leaf(Op::Lt, f, {v}); }
Filter Filter::le(const QString &f, const QVariant &v) { return leaf(Op::Le, f, {v}); }
Filter Filter::gt(const QString &f, const QVariant &v) { return leaf(Op::Gt, f, {v}); }
Filter Filter::ge(const QString &f, const QVariant &v) { return leaf(Op::Ge, f, {v}); }
Filter Filter::in(const QString &f, const QVariantList &values) { return leaf(Op::In, f, values); }
// The values list is empty, so bind stores no value for this leaf.
Filter Filter::isNull(const QString &f) { return leaf(Op::IsNull, f, {}); }

Filter Filter::like(const QString &f, const QString &pattern, Qt::CaseSensitivity cs)
{
    return leaf(Op::Like, f, {pattern}, cs);
}

Filter Filter::compare(const QString &f, Op op, const QVariant &v)
{
    // Like uses the value's text with like()'s case-insensitive default, and In takes the value as
    // a list; And, Or, Not and None cannot be built here and throw.
    switch (op) {
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge: return leaf(op, f, {v});
    case Op::Like: return like(f, v.toString());
    case Op::In: return in(f, v.toList());
    case Op::IsNull: return isNull(f);
    default: throw TmError(QStringLiteral("Operador de filtro inválido"));
    }
}

// An empty operand drops out, so an empty Filter acts as the identity for both && and ||. The
// operands' nodes are shared, not copied.
Filter Filter::combine(Op op, const Filter &a, const Filter &b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    auto n = std::make_shared<Node>();
    n->op = op;
    for (const Filter *f : {&a, &b}) {
        // An operand with the same op gives its children instead of itself, so (a && b) && c
        // becomes one And with three children.
        if (f->m_node->op == op)
            n->children.insert(n->children.end(), f->m_node->children.begin(), f->m_node->children.end());
        else
            n->children.push_back(f->m_node);
    }
    return Filter(std::move(n));
}

Filter Filter::operator&&(const Filter &o) const { return combine(Op::And, *this, o); }
Filter Filter::operator||(const Filter &o) const { return combine(Op::Or, *this, o); }

Filter Filter::operator!() const
{
    // Negating the empty filter keeps it empty, so the result still passes every row.
    if (isEmpty())
        return *this;
    auto n = std::make_shared<Node>();
    n->op = Op::Not;
    n->children.push_back(m_node);
    return Filter(std::move(n));
}

// Depth-first; a name that differs from one already listed only in case is skipped, and the first
// spelling is kept.
static void collectNames(const Filter::Node &n, QStringList &out)
{
    if (!n.field.isEmpty() && !out.contains(n.field, Qt::CaseInsensitive))
        out << n.field;
    for (const auto &c : n.children)
        collectNames(*c, out);
}

QStringList Filter::fieldNames() const
{
    QStringList out;
    if (m_node)
        collectNames(*m_node, out);
    return out;
}

// --- bound filter

namespace {
// Chooses which typed member of a bound node holds the value and which column cache select()
// reads.
enum class Kind { Number, Text, Date, Other };
enum class LikeKind { Exact, Prefix, Suffix, Contains, Pattern };

// Both an invalid variant and a valid one holding null count as null everywhere in this file.
bool isNullValue(const QVariant &v) { return !v.isValid() || v.isNull(); }

// The text a value holds, without copying it when it is text already.
struct TextRef {
    QString copy;
    const QString *ref;
    explicit TextRef(const QVariant &v)
        : copy(v.typeId() == QMetaType::QString ? QString() : v.toString()),
          ref(v.typeId() == QMetaType::QString ? static_cast<const QString *>(v.constData()) : &copy)
    {
    }
    operator const QString &() const { return *ref; }
};
TextRef textOf(const QVariant &v) { return TextRef(v); }

double numberOf(const QVariant &v)
{
    // A Double variant is read in place, skipping the conversion.
    return v.typeId() == QMetaType::Double ? *static_cast<const double *>(v.constData()) : v.toDouble();
}

qint64 dateKeyOf(const QVariant &v)
{
    return v.typeId() == QMetaType::QDateTime ? dateTimeKey(*static_cast<const QDateTime *>(v.constData()))
                                              : dateTimeKey(v.toDateTime());
}
} // namespace

// One node per Filter node. A leaf holds the field's index and kind, and only the members that fit
// its op and kind are filled.
struct BoundFilter::Node {
    Filter::Op op = Filter::Op::None;
    // Stays -1 for And, Or, Not and None nodes, which read no field.
    int field = -1;
    const Field *fieldPtr = nullptr;
    Kind kind = Kind::Other;
    bool valid = true; // the value could be brought to the field's type
    // Set when the comparison value was null, as Filter::eq documents.
    bool testsNull = false;
    double number = 0;
    QString text;
    qint64 date = 0;
    QVariant other;
    // Set by In on number fields; texts serves text fields, and others serves every other kind,
    // dates included.
    std::unordered_set<double> numbers;
    QSet<QString> texts;
    std::vector<QString> fewTexts; // small sets: compared one by one, no hashing
    QList<QVariant> others;
    LikeKind likeKind = LikeKind::Exact;
    Qt::CaseSensitivity cs = Qt::CaseSensitive;
    QRegularExpression re;
    QStringMatcher matcher;
    // %text% over a buffer of distinct texts: the needle, case-folded when case does not count
    QStringMatcher bufferMatcher;
    bool bufferSearch = false;
    std::vector<std::unique_ptr<Node>> children;

    bool test(const QVariant *row) const;
    int compareTo(const QVariant &v) const; // v <=> the node's value
    bool likeMatch(const QString &s) const;

    // Outcome for a null value, and for any non-null one when it does not depend
    // on the value (-1 when it does).
    bool nullResult() const { return op == Filter::Op::IsNull || (op == Filter::Op::Eq && testsNull); }
    int fixedResult() const
    {
        // For a non-null value, IsNull and Eq-null always fail and Ne-null always passes, so no
        // value needs to be read.
        if (op == Filter::Op::IsNull || (op == Filter::Op::Eq && testsNull))
            return 0;
        if (op == Filter::Op::Ne && testsNull)
            return 1;
        return -1;
    }
    bool byOrder(int c) const;
    // Non-null values of the node's kind (fixedResult() < 0).
    bool testNumber(double d) const
    {
        // In on numbers tests exact double equality through the hash set.
        if (op == Filter::Op::In)
            return numbers.count(d) > 0;
        return byOrder(d < number ? -1 : (d > number ? 1 : 0));
    }
    bool testDate(qint64 d) const { return byOrder(d < date ? -1 : (d > date ? 1 : 0)); }
    bool testText(const QString &s) const;
    void likeDistinct(FilterColumns::Texts &t, std::vector<quint8> &pass) const;
    void select(FilterColumns &columns, std::vector<quint8> &out) const;
};

// Numeric is checked before text, so a field reporting both counts as a number.
static Kind kindOf(const Field *f)
{
    if (f->isNumeric())
        return Kind::Number;
    if (f->isText())
        return Kind::Text;
    if (f->type() == FieldType::DateTime)
        return Kind::Date;
    return Kind::Other;
}

// Children are bound first so the whole tree is built recursively. A field name matches
// case-insensitively and the first match wins. An unknown name throws TmError and nothing is
// returned.
static std::unique_ptr<BoundFilter::Node> bind(const Filter::Node &src, const std::vector<std::unique_ptr<Field>> &fields)
{
    auto n = std::make_unique<BoundFilter::Node>();
    n->op = src.op;
    n->cs = src.cs;
    for (const auto &c : src.children)
        n->children.push_back(bind(*c, fields));
    if (src.field.isEmpty())
        return n;
    for (const auto &f : fields) {
        if (f->name().compare(src.field, Qt::CaseInsensitive) == 0) {
            n->field = f->index();
            n->fieldPtr = f.get();
            break;
        }
    }
    if (n->field < 0)
        throw TmError(QStringLiteral("Campo '%1' não encontrado").arg(src.field));
    const Field *f = n->fieldPtr;
    n->kind = kindOf(f);
    // A literal that the field cannot coerce sets valid to false. For example, Eq with "abc" on a
    // numeric field then matches no row, while Ne matches every non-null row (see byOrder).
    auto setValue = [&](const QVariant &raw) {
        if (isNullValue(raw)) {
            n->testsNull = true;
            return;
        }
        const QVariant c = f->coerce(raw);
        if (!c.isValid()) {
            n->valid = false;
            return;
        }
        switch (n->kind) {
        case Kind::Number: n->number = c.toDouble(); break;
        case Kind::Text: n->text = c.toString(); break;
        case Kind::Date: n->date = dateTimeKey(c.toDateTime()); break;
        case Kind::Other: n->other = c; break;
        }
    };
    switch (src.op) {
    case Filter::Op::Eq:
    case Filter::Op::Ne:
    case Filter::Op::Lt:
    case Filter::Op::Le:
    case Filter::Op::Gt:
    case Filter::Op::Ge:
        // values.value(0) on an empty list gives an invalid variant, which counts as null and sets
        // testsNull.
        setValue(src.values.value(0));
        break;
    case Filter::Op::In:
        // Values that fail to coerce are skipped rather than making the node invalid, so In with
        // no usable value passes no non-null row.
        for (const QVariant &raw : src.values) {
            const QVariant c = f->coerce(raw);
            if (!c.isValid())
                continue;
            switch (n->kind) {
            case Kind::Number: n->numbers.insert(c.toDouble()); break;
            case Kind::Text: n->texts.insert(c.toString()); break;
            default: n->others << c; break;
            }
        }
        // testText uses the same limit of 8 to choose the linear search; both paths compare
        // exactly, whatever cs says.
        if (n->texts.size() <= 8)
            n->fewTexts.assign(n->texts.begin(), n->texts.end());
        break;
    case Filter::Op::Like: {
        // The pattern is used as text and is not coerced. Examples: "abc" gives Exact, "%abc%"
        // gives Contains, "abc%" gives Prefix, "%abc" gives Suffix, and "a_c" or "a%b" gives
        // Pattern. "%" alone becomes Prefix with empty text.
        const QString p = src.values.value(0).toString();
        // Only read by the Contains branch, which first checks that p has at least two characters.
        const QString inner = p.mid(1, p.size() - 2);
        auto plain = [](const QString &s) { return !s.contains(QLatin1Char('%')) && !s.contains(QLatin1Char('_')); };
        if (plain(p)) {
            n->likeKind = LikeKind::Exact;
            n->text = p;
        } else if (p.size() >= 2 && p.startsWith(QLatin1Char('%')) && p.endsWith(QLatin1Char('%')) && plain(inner)) {
            n->likeKind = LikeKind::Contains;
            n->text = inner;
            n->matcher = QStringMatcher(inner, src.cs);
            // The needle is case-folded so it can be searched case-sensitively in the folded
            // buffer. An empty needle, or one holding a nul (the buffer's separator), takes the
            // per-text path instead.
            const QString needle = src.cs == Qt::CaseInsensitive ? inner.toCaseFolded() : inner;
            n->bufferSearch = !needle.isEmpty() && !needle.contains(QChar(0));
            if (n->bufferSearch)
                n->bufferMatcher = QStringMatcher(needle, Qt::CaseSensitive);
        } else if (p.endsWith(QLatin1Char('%')) && plain(p.left(p.size() - 1))) {
            n->likeKind = LikeKind::Prefix;
            n->text = p.left(p.size() - 1);
        } else if (p.startsWith(QLatin1Char('%')) && plain(p.mid(1))) {
            n->likeKind = LikeKind::Suffix;
            n->text = p.mid(1);
        } else {
            // Each % becomes .* and each _ becomes one any-character, and the rest is escaped
            // character by character. For example, "a_c%" gives the anchored pattern a.c.*, so the
            // whole text must match. DotMatchesEverything lets % and _ cover line breaks too.
            n->likeKind = LikeKind::Pattern;
            QString rx;
            for (const QChar ch : p) {
                if (ch == QLatin1Char('%'))
                    rx += QLatin1String(".*");
                else if (ch == QLatin1Char('_'))
                    rx += QLatin1Char('.');
                else
                    rx += QRegularExpression::escape(QString(ch));
            }
            n->re = QRegularExpression(QRegularExpression::anchoredPattern(rx),
                                       (src.cs == Qt::CaseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                                                      : QRegularExpression::NoPatternOption)
                                           | QRegularExpression::DotMatchesEverythingOption);
        }
        break;
    }
    default:
        break;
    }
    return n;
}

// Returns -1, 0 or 1, or 2 when Other values have no order. With 2, byOrder fails every op except
// Ne.
int BoundFilter::Node::compareTo(const QVariant &v) const
{
    switch (kind) {
    case Kind::Number: {
        const double d = numberOf(v);
        return d < number ? -1 : (d > number ? 1 : 0);
    }
    case Kind::Text: {
        // QString::compare gives any negative or positive number, not only -1 and 1
        const int c = static_cast<const QString &>(textOf(v)).compare(text, cs);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case Kind::Date: {
        const qint64 d = dateKeyOf(v);
        return d < date ? -1 : (d > date ? 1 : 0);
    }
    case Kind::Other: {
        const auto o = QVariant::compare(v, other);
        if (o == QPartialOrdering::Less)
            return -1;
        if (o == QPartialOrdering::Greater)
            return 1;
        return o == QPartialOrdering::Equivalent ? 0 : 2;
    }
    }
    return 2;
}

bool BoundFilter::Node::likeMatch(const QString &s) const
{
    switch (likeKind) {
    // Contains relies on matcher, which bind built with the same case sensitivity as cs.
    case LikeKind::Exact: return s.compare(text, cs) == 0;
    case LikeKind::Prefix: return s.startsWith(text, cs);
    case LikeKind::Suffix: return s.endsWith(text, cs);
    case LikeKind::Contains: return matcher.indexIn(s) >= 0;
    case LikeKind::Pattern: return re.match(s).hasMatch();
    }
    return false;
}

// c is -1, 0, 1 or 2 as compareTo gives it. For example, Le with c = 2 is false. An invalid value
// fails every op except Ne, which it passes.
bool BoundFilter::Node::byOrder(int c) const
{
    using Op = Filter::Op;
    switch (op) {
    case Op::Eq: return valid && c == 0;
    case Op::Ne: return !valid || c != 0;
    case Op::Lt: return valid && c == -1;
    case Op::Le: return valid && (c == -1 || c == 0);
    case Op::Gt: return valid && c == 1;
    case Op::Ge: return valid && (c == 1 || c == 0);
    default: return false;
    }
}

bool BoundFilter::Node::testText(const QString &s) const
{
    // Ordering comparisons honour cs, but In does not.
    switch (op) {
    case Filter::Op::Like: return likeMatch(s);
    case Filter::Op::In:
        if (texts.size() <= 8)
            return std::find(fewTexts.begin(), fewTexts.end(), s) != fewTexts.end();
        return texts.contains(s);
    default: {
        const int c = s.compare(text, cs);
        return byOrder(c < 0 ? -1 : (c > 0 ? 1 : 0));
    }
    }
}

// Tests one row, indexed by field index. And and Or stop at the first child that decides; Not
// reads its single child.
bool BoundFilter::Node::test(const QVariant *row) const
{
    using Op = Filter::Op;
    switch (op) {
    case Op::And:
        for (const auto &c : children)
            if (!c->test(row))
                return false;
        return true;
    case Op::Or:
        for (const auto &c : children)
            if (c->test(row))
                return true;
        return false;
    case Op::Not: return !children.front()->test(row);
    case Op::None: return true;
    default: break;
    }
    // Nulls are handled first, then the outcomes that do not depend on the value, then the typed
    // paths.
    const QVariant &v = row[field];
    if (isNullValue(v))
        return nullResult();
    if (const int fixed = fixedResult(); fixed >= 0)
        return fixed;
    // Like on a non-text field matches the field's text form, the same text that select() matches
    // through FilterColumns::texts.
    if (op == Op::Like)
        return kind == Kind::Text ? likeMatch(textOf(v)) : likeMatch(fieldPtr->text(v));
    switch (kind) {
    case Kind::Number: return testNumber(numberOf(v));
    case Kind::Text: return testText(textOf(v));
    case Kind::Date:
        if (op != Op::In)
            return testDate(dateKeyOf(v));
        break;
    case Kind::Other: break;
    }
    // Date In and every Other kind reach this point; In compares against others by QVariant
    // equivalence.
    if (op == Op::In) {
        for (const QVariant &o : others)
            if (QVariant::compare(v, o) == QPartialOrdering::Equivalent)
                return true;
        return false;
    }
    return byOrder(compareTo(v));
}

// Like over the distinct texts of a column: pass[1 + k] for text k.
void BoundFilter::Node::likeDistinct(FilterColumns::Texts &t, std::vector<quint8> &pass) const
{
    // Example: the distinct texts "ab" and "cab" give the buffer "ab\0cab\0" with starts [0,3,7].
    // With needle "ab", the hit at 0 maps to k=0, and the search moves on from 3. The hit at 4
    // maps to k=1, and the search moves on from 7, so each text is marked at most once.
    if (likeKind == LikeKind::Contains && bufferSearch) {
        // one search over all the texts; a match cannot span two of them (the needle has no nul)
        const FilterColumns::TextBuffer &b = FilterColumns::buffer(t, cs == Qt::CaseInsensitive);
        const QStringView all(b.chars);
        qsizetype from = 0;
        while (from < all.size()) {
            const qsizetype hit = bufferMatcher.indexIn(all, from);
            if (hit < 0)
                break;
            // upper_bound finds the first start past the hit; the text that holds the hit is the
            // one just before it.
            const size_t k = size_t(std::upper_bound(b.starts.begin(), b.starts.end(), hit) - b.starts.begin()) - 1;
            pass[k + 1] = 1;
            from = b.starts[k + 1];
        }
        return;
    }
    // pass must already hold one slot per distinct text plus slot 0 for null.
    for (size_t k = 0; k < t.distinct.size(); ++k)
        pass[k + 1] = likeMatch(t.distinct[k]);
}

namespace {
// out[i] = the null outcome for null rows, else test(i).
template <typename Test>
void fillRows(std::vector<quint8> &out, const std::vector<quint8> &nulls, bool nullResult, int fixed, Test &&test)
{
    const size_t n = out.size();
    // With a fixed outcome, no value is converted; null rows still get the null outcome.
    if (fixed >= 0) {
        for (size_t i = 0; i < n; ++i)
            out[i] = nulls[i] ? nullResult : quint8(fixed);
        return;
    }
    for (size_t i = 0; i < n; ++i)
        out[i] = nulls[i] ? nullResult : test(i);
}
} // namespace

// Evaluates the node over all rows at once. And and Or need a child to start from, which combine
// always gives them. They do not short-circuit: every child fills its own full vector, and the
// vectors are merged by & or |.
void BoundFilter::Node::select(FilterColumns &columns, std::vector<quint8> &out) const
{
    using Op = Filter::Op;
    const size_t n = columns.size();
    out.resize(n);
    switch (op) {
    case Op::And:
    case Op::Or: {
        children.front()->select(columns, out);
        std::vector<quint8> part;
        for (size_t c = 1; c < children.size(); ++c) {
            children[c]->select(columns, part);
            if (op == Op::And)
                for (size_t i = 0; i < n; ++i)
                    out[i] &= part[i];
            else
                for (size_t i = 0; i < n; ++i)
                    out[i] |= part[i];
        }
        return;
    }
    case Op::Not:
        children.front()->select(columns, out);
        for (size_t i = 0; i < n; ++i)
            out[i] = !out[i];
        return;
    case Op::None: std::fill(out.begin(), out.end(), quint8(1)); return;
    default: break;
    }
    const bool nullRes = nullResult();
    const int fixed = fixedResult();
    // Like on any kind, and any test on text, goes through text codes. For example, 1000 rows
    // holding 3 distinct texts need only 3 tests, and pass[0] gives the outcome for null rows
    // (code 0).
    if (op == Op::Like || kind == Kind::Text) {
        // each distinct text is tested once; the rows look their outcome up
        FilterColumns::Texts &t = columns.texts(fieldPtr);
        std::vector<quint8> pass(t.distinct.size() + 1, 0);
        pass[0] = nullRes;
        if (fixed >= 0)
            std::fill(pass.begin() + 1, pass.end(), quint8(fixed));
        else if (op == Op::Like)
            likeDistinct(t, pass);
        else
            for (size_t k = 0; k < t.distinct.size(); ++k)
                pass[k + 1] = testText(t.distinct[k]);
        const quint32 *codes = t.codes.data();
        for (size_t i = 0; i < n; ++i)
            out[i] = pass[codes[i]];
        return;
    }
    if (kind == Kind::Number) {
        const FilterColumns::Numbers &c = columns.numbers(field);
        const double *v = c.values.data();
        // The same outcome as testNumber for Eq, with the order test written inline. An invalid Eq
        // falls to testNumber, which gives false.
        if (op == Op::Eq && valid) {
            const double x = number;
            fillRows(out, c.nulls, nullRes, fixed, [&](size_t i) { return quint8(!(v[i] < x) && !(v[i] > x)); });
        } else {
            fillRows(out, c.nulls, nullRes, fixed, [&](size_t i) { return quint8(testNumber(v[i])); });
        }
        return;
    }
    // Date In and Other kinds fall back to per-row test() on the stored row pointers.
    if (kind == Kind::Date && op != Op::In) {
        const FilterColumns::Dates &c = columns.dates(field);
        const qint64 *k = c.keys.data();
        fillRows(out, c.nulls, nullRes, fixed, [&](size_t i) { return quint8(testDate(k[i])); });
        return;
    }
    for (size_t i = 0; i < n; ++i)
        out[i] = test(columns.row(i));
}

BoundFilter::BoundFilter(const Filter &filter, const std::vector<std::unique_ptr<Field>> &fields)
{
    // An empty filter leaves m_root null, and both matches() and select() then pass every row.
    if (filter.node())
        m_root = bind(*filter.node(), fields);
}

BoundFilter::BoundFilter() = default;
BoundFilter::~BoundFilter() = default;
BoundFilter::BoundFilter(BoundFilter &&) noexcept = default;
BoundFilter &BoundFilter::operator=(BoundFilter &&) noexcept = default;

bool BoundFilter::matches(const QVariant *row) const
{
    // The row must have a value at every field index the bound filter reads.
    return !m_root || m_root->test(row);
}

void BoundFilter::select(FilterColumns &columns, std::vector<quint8> &out) const
{
    if (m_root) {
        m_root->select(columns, out);
    } else {
        // An empty filter marks every row as passing.
        out.assign(columns.size(), 1);
    }
}

// --- typed columns

void FilterColumns::sync(const RowStore &store)
{
    // The cached columns stay valid while the generation is unchanged. A rebuild drops every typed
    // copy, and each copy is rebuilt lazily on its next request.
    if (m_generation == store.generation())
        return;
    m_numbers.clear();
    m_dates.clear();
    m_texts.clear();
    const RowStore::Rows &rows = store.rows();
    m_rows.resize(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        // Writes each row's position into the stored row, the index that order() returns and that
        // out[i] refers to.
        rows[i]->pos = quint32(i);
        // These pointers point into each row's value vector, which the store keeps for this
        // generation.
        m_rows[i] = rows[i]->values.data();
    }
    m_generation = store.generation();
}

template <typename T>
static T &slot(std::vector<std::unique_ptr<T>> &v, int field, bool &fresh)
{
    // The per-field vector grows to reach the index, and a slot is created on its first request;
    // fresh tells the caller to fill it.
    if (size_t(field) >= v.size())
        v.resize(size_t(field) + 1);
    fresh = !v[size_t(field)];
    if (fresh)
        v[size_t(field)] = std::make_unique<T>();
    return *v[size_t(field)];
}

// One typed copy of a column: its converted values, and where it is null.
template <typename T, typename Convert>
static void fillColumn(const std::vector<const QVariant *> &rows, int field, std::vector<T> &values,
                       std::vector<quint8> &nulls, Convert convert)
{
    // A null row keeps the value 0 and has its null flag set, so readers must check nulls first.
    const size_t n = rows.size();
    values.assign(n, 0);
    nulls.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const QVariant &v = rows[i][field];
        if (isNullValue(v))
            nulls[i] = 1;
        else
            values[i] = convert(v);
    }
}

const FilterColumns::Numbers &FilterColumns::numbers(int field)
{
    bool fresh;
    Numbers &c = slot(m_numbers, field, fresh);
    // Filled once per field per generation; later calls reuse the copy.
    if (fresh)
        fillColumn(m_rows, field, c.values, c.nulls, numberOf);
    return c;
}

const FilterColumns::Dates &FilterColumns::dates(int field)
{
    bool fresh;
    Dates &c = slot(m_dates, field, fresh);
    if (fresh)
        fillColumn(m_rows, field, c.keys, c.nulls, dateKeyOf);
    return c;
}

FilterColumns::Texts &FilterColumns::texts(const Field *f)
{
    const int field = f->index();
    bool fresh;
    Texts &c = slot(m_texts, field, fresh);
    // Codes are given in the order texts first appear. For example, the rows "b", null, "a", "b"
    // give distinct ["b","a"] and codes [1,0,2,1].
    if (fresh) {
        const size_t n = m_rows.size();
        c.codes.assign(n, 0);
        QHash<QString, quint32> codeOf;
        // Text fields use their stored string; other fields use Field::text, matching the Like
        // path in test().
        const bool asIs = f->isText();
        for (size_t i = 0; i < n; ++i) {
            const QVariant &v = m_rows[i][field];
            if (isNullValue(v))
                continue;
            const QString s = asIs ? static_cast<const QString &>(textOf(v)) : f->text(v);
            auto it = codeOf.constFind(s);
            if (it == codeOf.constEnd()) {
                c.distinct.push_back(s);
                it = codeOf.insert(s, quint32(c.distinct.size()));
            }
            c.codes[i] = *it;
        }
    }
    return c;
}

namespace {
// Code point order of two UTF-16 texts: at the first unit that differs, a
// surrogate (a code point past U+FFFF) ranks above U+E000..U+FFFF.
int compareCodePoints(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y)
            continue;
        // Remapping is needed only when both units are at or above U+D800; below that, UTF-16
        // order already matches code point order. Example: x=0xD83D becomes 0xF83D and y=0xE000
        // becomes 0xD800, so x ranks higher. When one text is a prefix of the other, the shorter
        // comes first.
        if (x >= 0xD800 && y >= 0xD800) {
            x = x >= 0xE000 ? char16_t(x - 0x800) : char16_t(x + 0x2000);
            y = y >= 0xE000 ? char16_t(y - 0x800) : char16_t(y + 0x2000);
        }
        return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}
} // namespace

std::vector<quint32> FilterColumns::order(const std::vector<const Field *> &fields)
{
    // one key per row and field: numbers and dates as they are, texts as the
    // rank of their value among the column's distinct values
    struct Key {
        Kind kind;
        const Numbers *numbers = nullptr;
        const Dates *dates = nullptr;
        // The ranks follow the code point order of the distinct texts. A null row gets the largest
        // quint32, so it sorts last without a separate flag.
        std::vector<quint32> ranks; // null: the highest
    };
    std::vector<Key> keys;
    keys.reserve(fields.size());
    for (const Field *f : fields) {
        Key k;
        k.kind = kindOf(f);
        if (k.kind == Kind::Number) {
            k.numbers = &numbers(f->index());
        } else if (k.kind == Kind::Date) {
            k.dates = &dates(f->index());
        } else {
            const Texts &t = texts(f);
            std::vector<quint32> byValue(t.distinct.size());
            std::iota(byValue.begin(), byValue.end(), 0u);
            std::sort(byValue.begin(), byValue.end(),
                      [&](quint32 a, quint32 b) { return compareCodePoints(t.distinct[a], t.distinct[b]) < 0; });
            std::vector<quint32> rankOf(t.distinct.size());
            for (size_t r = 0; r < byValue.size(); ++r)
                rankOf[byValue[r]] = quint32(r);
            k.ranks.resize(t.codes.size());
            for (size_t i = 0; i < t.codes.size(); ++i)
                k.ranks[i] = t.codes[i] == 0 ? std::numeric_limits<quint32>::max() : rankOf[t.codes[i] - 1];
        }
        keys.push_back(std::move(k));
    }
    // A null ranks above a non-null, and two nulls tie, so nulls sort last.
    auto compare = [](auto a, auto b, bool nullA, bool nullB) {
        if (nullA || nullB)
            return int(nullA) - int(nullB);
        return a < b ? -1 : (b < a ? 1 : 0);
    };
    std::vector<quint32> places(m_rows.size());
    std::iota(places.begin(), places.end(), 0u);
    // stable_sort keeps tied rows in their place order, the order that sync() numbered them in.
    std::stable_sort(places.begin(), places.end(), [&](quint32 a, quint32 b) {
        for (const Key &k : keys) {
            int c;
            if (k.kind == Kind::Number)
                c = compare(k.numbers->values[a], k.numbers->values[b], k.numbers->nulls[a], k.numbers->nulls[b]);
            else if (k.kind == Kind::Date)
                c = compare(k.dates->keys[a], k.dates->keys[b], k.dates->nulls[a], k.dates->nulls[b]);
            else
                c = compare(k.ranks[a], k.ranks[b], false, false);
            if (c != 0)
                return c < 0;
        }
        return false;
    });
    return places;
}

const FilterColumns::TextBuffer &FilterColumns::buffer(Texts &t, bool folded)
{
    // Each Texts has one buffer per case mode, built the first time it is asked for.
    TextBuffer &b = folded ? t.folded : t.plain;
    if (b.built)
        return b;
    b.starts.reserve(t.distinct.size() + 1);
    for (const QString &s : t.distinct) {
        b.starts.push_back(b.chars.size());
        b.chars += folded ? s.toCaseFolded() : s;
        b.chars += QChar(0);
    }
    // A final entry marks the end, so starts[k+1] is valid even for the last text.
    b.starts.push_back(b.chars.size());
    b.built = true;
    return b;
}

// Ranks two raw rows without the column caches, by the same rules as order(): nulls last, numbers
// and dates by value, texts by code point, and the first field that differs decides.
int FilterColumns::compareRows(const std::vector<const Field *> &fields, const QVariant *a, const QVariant *b)
{
    for (const Field *f : fields) {
        const QVariant &x = a[f->index()], &y = b[f->index()];
        const bool nullX = isNullValue(x), nullY = isNullValue(y);
        int c = 0;
        if (nullX || nullY) {
            c = int(nullX) - int(nullY); // null last
        } else {
            switch (kindOf(f)) {
            case Kind::Number: {
                const double u = numberOf(x), v = numberOf(y);
                c = u < v ? -1 : (v < u ? 1 : 0);
                break;
            }
            case Kind::Date: {
                const qint64 u = dateKeyOf(x), v = dateKeyOf(y);
                c = u < v ? -1 : (v < u ? 1 : 0);
                break;
            }
            case Kind::Text:
                c = compareCodePoints(static_cast<const QString &>(textOf(x)), static_cast<const QString &>(textOf(y)));
                break;
            default:
                c = compareCodePoints(f->text(x), f->text(y));
            }
        }
        if (c != 0)
            return c;
    }
    return 0;
}
