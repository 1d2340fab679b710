#pragma once
#include <QSqlDatabase>
#include <QString>

// One unit of work on a connection: kept by commit(), undone by rollback() or by
// leaving the scope without a commit (an error, an early return). A Transaction
// opened while another is open on the same connection is a savepoint inside it.
class Transaction {
public:
    // The module's connection.
    Transaction();
    explicit Transaction(const QSqlDatabase &db);
    ~Transaction();

    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    void rollback();
    bool isNested() const { return !m_savepoint.isEmpty(); }

private:
    void begin();

    QSqlDatabase m_db;
    QString m_savepoint;
    bool m_open = false;
};
