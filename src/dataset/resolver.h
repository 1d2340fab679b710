#pragma once
#include "dataset/rowstore.h"

#include <QString>
#include <functional>
#include <optional>

class DataSet;
class Field;
class QSqlQuery;
enum class ReconcileAction;

// Writes the pending changes of a dataset's rows to its update table, row by
// row in the order they were made: the changed columns of a row found by its
// key, the non-empty columns of a new row, the delete of a row by its key.
// Inside an open transaction each row goes behind a savepoint, so a refused row
// leaves the others written. A refused row goes to the dataset's reconcile
// handler.
class Resolver {
public:
    // dropRow takes a row out of the dataset: out of its visible rows and its store.
    Resolver(DataSet &dataSet, RowStore &rows, std::function<void(StoredRow *)> dropRow);

    struct Outcome {
        int refused = 0;
        bool rowsChanged = false;    // a handler's answer changed or dropped rows
        bool currentRefused = false; // the given current row went to the handler
    };
    // TmError before anything is written when the table is missing or invalid;
    // without a reconcile handler, TmError with the first refusal once the other
    // rows are written.
    Outcome apply(const StoredRow *current);

private:
    struct Failure;
    void writeRow(StoredRow *row, UpdateKind kind, QSqlQuery &q);
    std::optional<std::vector<QVariant>> readServerRow(const QVariant *keySource, std::vector<bool> *present);
    ReconcileAction reconcile(StoredRow *row, UpdateKind kind, const Failure &failure);
    QString quotedTable() const;
    QString quotedColumn(const Field *f) const;

    DataSet &m_dataSet;
    RowStore &m_rows;
    std::function<void(StoredRow *)> m_dropRow;
};
