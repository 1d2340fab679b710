#pragma once
#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <vector>

class PgDriver;
class RowStore;
class StatementParams;
struct pg_conn;
struct pg_result;

// A result column as the dataset's fields are built from it.
struct ColumnInfo {
    QString name;
    int pgType = 0;
    int size = 0; // declared width, 0 when none
};

// Runs a dataset's statement on the module driver's connection (same session,
// same transaction, the same reconnection): parameters sent out of line, the
// whole result read at once and each value converted by its column's type
// straight into the row store. Fields, values, parameter meanings and error
// messages are those the driver's own path gives.
class NativeStatement {
public:
    explicit NativeStatement(const QSqlDatabase &db);
    ~NativeStatement();
    NativeStatement(const NativeStatement &) = delete;
    NativeStatement &operator=(const NativeStatement &) = delete;

    // False, with nothing run, when the statement must go through the driver:
    // a connection of another driver, or positional "?" values.
    // TmError with the server's message when the statement fails.
    bool exec(const QString &sql, const StatementParams &params);
    const std::vector<ColumnInfo> &columns() const { return m_columns; }
    // Replaces the rows of the store with those of the result.
    void fetch(RowStore &rows);

private:
    PgDriver *m_driver = nullptr;
    bool m_lowPrecision = false;
    std::unique_ptr<pg_result, void (*)(pg_result *)> m_result;
    std::vector<ColumnInfo> m_columns;
};
