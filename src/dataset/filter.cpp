#include "dataset/filter.h"
#include "dataset/field.h"
#include "frame/errors.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringMatcher>
#include <algorithm>
#include <unordered_set>

Filter Filter::leaf(Op op, const QString &field, const QVariantList &values, Qt::CaseSensitivity cs)
{
    auto n = std::make_shared<Node>();
    n->op = op;
    n->field = field;
    n->values = values;
    n->cs = cs;
    return Filter(std::move(n));
}

Filter Filter::eq(const QString &f, const QVariant &v) { return leaf(Op::Eq, f, {v}); }
Filter Filter::ne(const QString &f, const QVariant &v) { return leaf(Op::Ne, f, {v}); }
Filter Filter::lt(const QString &f, const QVariant &v) { return leaf(Op::Lt, f, {v}); }
Filter Filter::le(const QString &f, const QVariant &v) { return leaf(Op::Le, f, {v}); }
Filter Filter::gt(const QString &f, const QVariant &v) { return leaf(Op::Gt, f, {v}); }
Filter Filter::ge(const QString &f, const QVariant &v) { return leaf(Op::Ge, f, {v}); }
Filter Filter::in(const QString &f, const QVariantList &values) { return leaf(Op::In, f, values); }
Filter Filter::isNull(const QString &f) { return leaf(Op::IsNull, f, {}); }

Filter Filter::like(const QString &f, const QString &pattern, Qt::CaseSensitivity cs)
{
    return leaf(Op::Like, f, {pattern}, cs);
}

Filter Filter::compare(const QString &f, Op op, const QVariant &v)
{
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

Filter Filter::combine(Op op, const Filter &a, const Filter &b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    auto n = std::make_shared<Node>();
    n->op = op;
    for (const Filter *f : {&a, &b}) {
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
    if (isEmpty())
        return *this;
    auto n = std::make_shared<Node>();
    n->op = Op::Not;
    n->children.push_back(m_node);
    return Filter(std::move(n));
}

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
enum class Kind { Number, Text, Date, Other };
enum class LikeKind { Exact, Prefix, Suffix, Contains, Pattern };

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
    return v.typeId() == QMetaType::Double ? *static_cast<const double *>(v.constData()) : v.toDouble();
}

qint64 dateKeyOf(const QVariant &v)
{
    return v.typeId() == QMetaType::QDateTime ? dateTimeKey(*static_cast<const QDateTime *>(v.constData()))
                                              : dateTimeKey(v.toDateTime());
}
} // namespace

struct BoundFilter::Node {
    Filter::Op op = Filter::Op::None;
    int field = -1;
    const Field *fieldPtr = nullptr;
    Kind kind = Kind::Other;
    bool valid = true; // the value could be brought to the field's type
    bool testsNull = false;
    double number = 0;
    QString text;
    qint64 date = 0;
    QVariant other;
    std::unordered_set<double> numbers;
    QSet<QString> texts;
    std::vector<QString> fewTexts; // small sets: compared one by one, no hashing
    QList<QVariant> others;
    LikeKind likeKind = LikeKind::Exact;
    Qt::CaseSensitivity cs = Qt::CaseSensitive;
    QRegularExpression re;
    QStringMatcher matcher;
    std::vector<std::unique_ptr<Node>> children;

    bool test(const QVariant *row) const;
    int compareTo(const QVariant &v) const; // v <=> the node's value
    bool likeMatch(const QString &s) const;
};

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
        setValue(src.values.value(0));
        break;
    case Filter::Op::In:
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
        if (n->texts.size() <= 8)
            n->fewTexts.assign(n->texts.begin(), n->texts.end());
        break;
    case Filter::Op::Like: {
        const QString p = src.values.value(0).toString();
        const QString inner = p.mid(1, p.size() - 2);
        auto plain = [](const QString &s) { return !s.contains(QLatin1Char('%')) && !s.contains(QLatin1Char('_')); };
        if (plain(p)) {
            n->likeKind = LikeKind::Exact;
            n->text = p;
        } else if (p.size() >= 2 && p.startsWith(QLatin1Char('%')) && p.endsWith(QLatin1Char('%')) && plain(inner)) {
            n->likeKind = LikeKind::Contains;
            n->text = inner;
            n->matcher = QStringMatcher(inner, src.cs);
        } else if (p.endsWith(QLatin1Char('%')) && plain(p.left(p.size() - 1))) {
            n->likeKind = LikeKind::Prefix;
            n->text = p.left(p.size() - 1);
        } else if (p.startsWith(QLatin1Char('%')) && plain(p.mid(1))) {
            n->likeKind = LikeKind::Suffix;
            n->text = p.mid(1);
        } else {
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

int BoundFilter::Node::compareTo(const QVariant &v) const
{
    switch (kind) {
    case Kind::Number: {
        const double d = numberOf(v);
        return d < number ? -1 : (d > number ? 1 : 0);
    }
    case Kind::Text: return static_cast<const QString &>(textOf(v)).compare(text, cs);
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
    case LikeKind::Exact: return s.compare(text, cs) == 0;
    case LikeKind::Prefix: return s.startsWith(text, cs);
    case LikeKind::Suffix: return s.endsWith(text, cs);
    case LikeKind::Contains: return matcher.indexIn(s) >= 0;
    case LikeKind::Pattern: return re.match(s).hasMatch();
    }
    return false;
}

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
    const QVariant &v = row[field];
    const bool null = isNullValue(v);
    if (op == Op::IsNull)
        return null;
    if (op == Op::Eq && testsNull)
        return null;
    if (op == Op::Ne && testsNull)
        return !null;
    if (null)
        return false;
    switch (op) {
    case Op::Eq: return valid && compareTo(v) == 0;
    case Op::Ne: return !valid || compareTo(v) != 0;
    case Op::Lt: return valid && compareTo(v) == -1;
    case Op::Le: {
        const int c = compareTo(v);
        return valid && (c == -1 || c == 0);
    }
    case Op::Gt: return valid && compareTo(v) == 1;
    case Op::Ge: {
        const int c = compareTo(v);
        return valid && (c == 1 || c == 0);
    }
    case Op::In:
        switch (kind) {
        case Kind::Number: return numbers.count(numberOf(v)) > 0;
        case Kind::Text: {
            const TextRef ref(v);
            const QString &t = ref;
            if (texts.size() <= 8)
                return std::find(fewTexts.begin(), fewTexts.end(), t) != fewTexts.end();
            return texts.contains(t);
        }
        default:
            for (const QVariant &o : others)
                if (QVariant::compare(v, o) == QPartialOrdering::Equivalent)
                    return true;
            return false;
        }
    case Op::Like: return kind == Kind::Text ? likeMatch(textOf(v)) : likeMatch(fieldPtr->text(v));
    default: return false;
    }
}

BoundFilter::BoundFilter(const Filter &filter, const std::vector<std::unique_ptr<Field>> &fields)
{
    if (filter.node())
        m_root = bind(*filter.node(), fields);
}

BoundFilter::BoundFilter() = default;
BoundFilter::~BoundFilter() = default;
BoundFilter::BoundFilter(BoundFilter &&) noexcept = default;
BoundFilter &BoundFilter::operator=(BoundFilter &&) noexcept = default;

bool BoundFilter::matches(const QVariant *row) const
{
    return !m_root || m_root->test(row);
}
