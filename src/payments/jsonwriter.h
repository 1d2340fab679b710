#pragma once
#include <QByteArray>
#include <QString>
#include <memory>
#include <variant>
#include <vector>

// A JSON object that keeps its members in the order they were added, for peers
// that expect a given order (QJsonObject sorts its keys). Values are strings,
// nested objects or arrays of objects.
class OrderedJsonObject {
public:
    OrderedJsonObject &add(const QString &name, const QString &value);
    OrderedJsonObject &add(const QString &name, const OrderedJsonObject &value);
    OrderedJsonObject &addArray(const QString &name, const std::vector<OrderedJsonObject> &items);

    bool isEmpty() const { return m_members.empty(); }
    // Compact UTF-8 text: no blanks, strings escaped as QJsonDocument does.
    QByteArray toJson() const;

private:
    using Array = std::vector<OrderedJsonObject>;
    struct Member {
        QString name;
        std::variant<QString, std::shared_ptr<OrderedJsonObject>, std::shared_ptr<Array>> value;
    };
    void write(QByteArray &out) const;
    std::vector<Member> m_members;
};

// A JSON string literal, quotes included.
QByteArray jsonString(const QString &text);
