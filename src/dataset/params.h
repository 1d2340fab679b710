#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <vector>

class QSqlQuery;

// The named parameters of a statement with their values: ":NAME" outside
// quotes and comments, not a "::" cast. Names match without regard to case;
// spellings of one name in different cases share one value.
class StatementParams {
public:
    // Reads the names of a new statement; names it keeps keep their values.
    void parse(const QString &sql);

    QStringList names() const;
    bool contains(const QString &name) const;
    // False when the statement has no such parameter.
    bool set(const QString &name, const QVariant &value);
    // Sets the parameters the statement has from values; other names are ignored.
    void setFrom(const QVariantMap &values);
    QVariant value(const QString &name) const;
    // Every name as written in the statement with its value.
    QVariantMap values() const;

    // Binds every value to a query prepared with the statement.
    void bind(QSqlQuery &q) const;

private:
    struct Param {
        QString name; // as written in the statement
        QVariant value;
    };
    std::vector<Param> m_params;
};
