/*
 * Builds JSON text from OrderedJsonObject members in the order they were added. add and addArray
 * append one member each; nested objects and arrays are held through shared_ptr copies. toJson
 * walks the members recursively through write and emits every name and string value through
 * jsonString. Duplicate names are not merged: each one is written as it was added.
 */
#include "payments/jsonwriter.h"

OrderedJsonObject &OrderedJsonObject::add(const QString &name, const QString &value)
{
    m_members.push_back({name, value});
    return *this;
}

OrderedJsonObject &OrderedJsonObject::add(const QString &name, const OrderedJsonObject &value)
{
    // The nested object is copied into a new shared_ptr, so later changes to the caller's object
    // do not reach this member.
    m_members.push_back({name, std::make_shared<OrderedJsonObject>(value)});
    return *this;
}

OrderedJsonObject &OrderedJsonObject::addArray(const QString &name, const std::vector<OrderedJsonObject> &items)
{
    m_members.push_back({name, std::make_shared<Array>(items)});
    return *this;
}

QByteArray OrderedJsonObject::toJson() const
{
    QByteArray out;
    write(out);
    return out;
}

// A comma goes before every member except the first. The variant decides how the value is written:
// as a string literal, as a nested object written in place, or as an array of objects in brackets.
// An empty array gives "[]".
void OrderedJsonObject::write(QByteArray &out) const
{
    out += '{';
    bool first = true;
    for (const Member &m : m_members) {
        if (!first)
            out += ',';
        first = false;
        out += jsonString(m.name);
        out += ':';
        if (const auto *s = std::get_if<QString>(&m.value)) {
            out += jsonString(*s);
        } else if (const auto *o = std::get_if<std::shared_ptr<OrderedJsonObject>>(&m.value)) {
            (*o)->write(out);
        } else {
            const Array &items = *std::get<std::shared_ptr<Array>>(m.value);
            out += '[';
            for (size_t i = 0; i < items.size(); ++i) {
                if (i)
                    out += ',';
                items[i].write(out);
            }
            out += ']';
        }
    }
    out += '}';
}

QByteArray jsonString(const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    // Two extra bytes cover the quotes; escapes can still make the buffer grow.
    out.reserve(utf8.size() + 2);
    out += '"';
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        switch (u) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (u < 0x20) {
                out += "\\u00";
                out += hex[u >> 4];
                out += hex[u & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}
