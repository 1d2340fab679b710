#pragma once
#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <vector>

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

// Runs a dataset's statement on the PostgreSQL connection the Qt driver holds
// (same session, same transaction): parameters sent out of line, the whole
// result read at once and each value converted by its column's type straight
// into the row store. Fields, values, parameter meanings and error messages
// are those the driver's own path gives.
class NativeStatement {
public:
    explicit NativeStatement(const QSqlDatabase &db);
    ~NativeStatement();
    NativeStatement(const NativeStatement &) = delete;
    NativeStatement &operator=(const NativeStatement &) = delete;

    // False, with nothing run, when the statement must go through the driver:
    // not a PostgreSQL connection, a command of the driver still in progress, or
    // a parameter whose value the driver would send with another meaning.
    // TmError with the server's message when the statement fails.
    bool exec(const QString &sql, const StatementParams &params);
    const std::vector<ColumnInfo> &columns() const { return m_columns; }
    // Replaces the rows of the store with those of the result.
    void fetch(RowStore &rows);

private:
    [[noreturn]] void fail(pg_result *result);

    pg_conn *m_conn = nullptr;
    bool m_lowPrecision = false;
    std::unique_ptr<pg_result, void (*)(pg_result *)> m_result;
    std::vector<ColumnInfo> m_columns;
};
