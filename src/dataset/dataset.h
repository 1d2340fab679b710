#pragma once
#include "dataset/field.h"
#include "dataset/filter.h"
#include "dataset/nativestatement.h"
#include "dataset/params.h"
#include "dataset/rowstore.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

enum class DataSetState { Inactive, Browse, Edit, Insert };
// What to do with a row the database refused while changes were applied.
enum class ReconcileAction {
    Skip,    // leave the change pending
    Abort,   // stop applying; this and the remaining changes stay pending
    Merge,   // take the server's values of the fields not changed here; keep the change pending
    Correct, // write the corrected values into the row; sent on the next apply
    Cancel,  // drop the change of this row (back to its original values)
    Refresh, // drop the change and take the row as the server has it now
};

// A row refused while applying: the database's message and the row's values.
// An empty optional is a value that is not assigned: new values exist for
// inserts and for the changed fields of a change, old values for changes and
// deletes, current values for fields whose server value differs.
struct ReconcileError {
    QString message;
    QString context; // the database's detail, when it gives one
    QString sqlState;
    QList<std::optional<QVariant>> newValues, oldValues, curValues;
    // Values the handler corrects (field index -> value), used by Correct.
    QHash<int, QVariant> corrections;
};

class DataSet;
using DataSetEvent = std::function<void(DataSet &)>;

// Handlers of a dataset's events. An owner installs or clears them at any time.
// A check that throws SilentAbort (or TmError) from a before-handler stops the
// operation and leaves the dataset as it was.
struct DataSetEvents {
    DataSetEvent beforeOpen;
    DataSetEvent afterOpen;   // key and field flags, display formats
    DataSetEvent beforeInsert;
    DataSetEvent afterInsert; // defaults of a new row
    DataSetEvent beforeEdit;
    DataSetEvent beforePost;  // checks
    DataSetEvent afterPost;   // apply at once
    DataSetEvent afterCancel;
    DataSetEvent beforeDelete;
    DataSetEvent afterDelete; // apply at once
    DataSetEvent afterScroll; // the current row changed
    DataSetEvent stateChange;
    std::function<ReconcileAction(DataSet &, UpdateKind, ReconcileError &)> reconcileError;
};

// A query on the module's connection whose rows are held in memory: fields,
// a current record, edit/insert states, a change log written to one named
// table by key, in-memory filters and locate. Signals tell views about changes;
// events (DataSetEvents) run the screens' handlers.
//
// The statement's parameters are a StatementParams, the rows and their pending
// changes a RowStore, and the writing of the changes a Resolver; the dataset
// itself keeps the visible rows, the current record, the state and the filter.
class DataSet : public QObject {
    Q_OBJECT
public:
    using Bookmark = quint64;
    enum LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)

    explicit DataSet(QObject *parent = nullptr);
    DataSet(const QString &name, QObject *parent);
    ~DataSet() override;

    DataSetEvents events;

    // --- statement and parameters
    // Replaces the statement (closing the dataset); parameters of the same name keep their values.
    void setSql(const QString &sql);
    QString sql() const { return m_sql; }
    QStringList paramNames() const { return m_params.names(); }
    bool hasParam(const QString &name) const { return m_params.contains(name); }
    // Named parameters, matched without regard to case; the value's type is the
    // parameter's type. TmError for a name the statement does not have.
    void setParam(const QString &name, const QVariant &value);
    // Sets the parameters the statement has from values; other names are ignored.
    void setParamsFrom(const QVariantMap &values) { m_params.setFrom(values); }
    void setNumber(const QString &name, double value) { setParam(name, value); }
    void setDate(const QString &name, const QDate &value);
    void setDate(const QString &name, const QDateTime &value) { setParam(name, value); }
    void setText(const QString &name, const QString &value) { setParam(name, value); }
    // Null of a type: QMetaType::Double, QMetaType::QDateTime, QMetaType::QString.
    void setNull(const QString &name, QMetaType::Type type = QMetaType::Double);
    QVariant param(const QString &name) const { return m_params.value(name); }
    // Connection to run on; the module's connection when not set.
    void setDatabase(const QSqlDatabase &db) { m_db = db; m_hasDb = true; }
    QSqlDatabase database() const;

    // --- provider: the table that receives the changes
    void setUpdateTable(const QString &table);
    QString updateTable() const { return m_updateTable; }

    // --- open and close
    // The rows are read in the order of these fields: ascending, empty values
    // last, rows that tie in the statement's order; texts by code point. An
    // empty list keeps the statement's order.
    void setReadOrder(const QStringList &fieldNames) { m_readOrder = fieldNames; }
    QStringList readOrder() const { return m_readOrder; }
    void open();
    void close();
    // Closes, takes the parameters and opens again.
    void reopen(const QVariantMap &params);
    bool isActive() const { return m_state != DataSetState::Inactive; }
    // Reads the rows again with the same parameters, keeping filter and (by key
    // or position) the current row. Pending changes must be applied first.
    void refresh();

    // --- fields
    int fieldCount() const { return int(m_fields.size()); }
    Field *field(int index) const { return m_fields.at(size_t(index)).get(); }
    Field *findField(const QString &name) const;
    Field *fieldByName(const QString &name) const; // TmError when missing
    const std::vector<std::unique_ptr<Field>> &fields() const { return m_fields; }
    QVariant value(const QString &name) const { return fieldByName(name)->value(); }
    // The current row's field as a number; `fallback` when the set is closed or
    // empty, the field is missing or null.
    double number(const QString &name, double fallback = 0) const;
    void setValue(const QString &name, const QVariant &v) { fieldByName(name)->setValue(v); }

    // --- states and editing
    DataSetState state() const { return m_state; }
    bool isEditing() const { return m_state == DataSetState::Edit || m_state == DataSetState::Insert; }
    bool isModified() const { return m_modified; }
    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void remove(); // delete the current row
    // Posts a modified edit, cancels an untouched one.
    void checkBrowseMode();

    // --- navigation over the visible (filtered) rows
    int recordCount() const { return int(m_view.size()); }
    bool isEmpty() const { return m_view.empty(); }
    int recNo() const { return m_cur; } // 0-based, -1 when empty
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int row);
    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark b) const;
    bool gotoBookmark(Bookmark b);
    // Views stop hearing about changes until the matching enableControls.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_frozen > 0; }

    // --- in-memory filter
    void setFilter(const Filter &filter);
    Filter filter() const { return m_filter; }
    void setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }
    void clearFilter() { setFiltered(false); setFilter(Filter()); }
    // Whether a row of the dataset passes a filter (grids filter on their own).
    bool rowMatches(int row, const BoundFilter &filter) const;
    // Tests every visible row at once: out[row] is 1 when it passes.
    void matchRows(const BoundFilter &filter, std::vector<quint8> &out) const;
    // Identity of a visible row, the same while the row stays loaded.
    const void *rowKey(int row) const { return m_view[size_t(row)]; }

    // --- locate on the visible rows; moves to the first match
    bool locate(const QString &field, const QVariant &value, LocateOptions options = {});
    bool locate(const QList<QPair<QString, QVariant>> &keyValues, LocateOptions options = {});

    // --- change log
    int changeCount() const { return m_rows.changeCount(); }
    UpdateStatus updateStatus() const;
    void revertRecord();   // drops the unwritten change of the current row
    void cancelUpdates();  // drops every unwritten change
    // Writes the pending changes to the update table, row by row. A refused row
    // goes to the reconcile handler; without one it stays pending and, once the
    // other rows are written, TmError carries the database's message.
    // Returns the number of refused rows.
    int applyUpdates();

    // --- values of a visible row (the edit buffer for the current row while editing)
    QVariant rowValue(int row, int field) const;
    const QVariant *rowData(int row) const;

    // Used by Field.
    QVariant currentValue(int field) const;
    void setCurrentValue(int field, const QVariant &v);
    QVariant currentOldValue(int field) const;
    bool currentChangedInEdit(int field) const;

signals:
    void activeChanged(bool active);
    void dataReset();            // rows or fields changed
    void rowsFiltered();         // the same rows in the same order, other ones visible
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentChanged(int row);
    void stateChanged(DataSetState state);
    void fieldChanged(int field); // a value of the current record changed
    void aboutToPost();           // bound controls write what they hold

private:
    using Row = StoredRow;

    void buildFields(const std::vector<ColumnInfo> &columns);
    // Runs the statement and reads its rows into the store; checkColumns sees
    // the result's columns before the rows are read.
    void readRows(const std::function<void(const std::vector<ColumnInfo> &)> &checkColumns);
    void rebuildView(const Row *keep = nullptr);
    // The fields of the read order; TmError names one the rows lack.
    std::vector<const Field *> readOrderFields() const;
    void sortReadRows(const std::vector<const Field *> &fields);
    bool passes(const Row *row) const;
    void setState(DataSetState s);
    void setCurrent(int row, bool scrollEvent = true);
    void checkActive() const;
    Row *currentRow() const { return m_cur >= 0 ? m_view[size_t(m_cur)] : nullptr; }
    int viewIndexOf(const Row *row) const;
    void dropRow(Row *row);
    void revertRow(Row *row);
    void startInsert(Row *r, int idx);
    bool findInView(const std::function<bool(const Row *)> &pred);
    void run(const DataSetEvent &event) { if (event) event(*this); }
    // Runs emitSignals while views listen; while their controls are disabled,
    // views hear one reset when enabled again instead.
    // What views missed while their controls were disabled, least first.
    enum class Missed { Nothing, Current, Filter, Rows };
    template <typename Emit>
    void notify(Emit &&emitSignals, Missed missed = Missed::Rows);
    void notifyReset();
    void applyFilter(BoundFilter bound, bool filtered);
    FilterColumns &filterColumns() const;

    QString m_sql;
    StatementParams m_params;
    QSqlDatabase m_db;
    bool m_hasDb = false;
    QString m_updateTable;
    QStringList m_readOrder;

    std::vector<std::unique_ptr<Field>> m_fields;
    QHash<QString, int> m_fieldIndex; // lower-case name -> index
    RowStore m_rows;                  // every row, deleted ones included
    std::vector<Row *> m_view;        // visible rows
    int m_cur = -1;
    bool m_eof = true;
    bool m_bof = true;
    DataSetState m_state = DataSetState::Inactive;
    bool m_modified = false;
    std::vector<QVariant> m_buffer; // edit buffer
    std::vector<QVariant> m_editStart;
    Row *m_insertRow = nullptr;     // the row being inserted

    Filter m_filter;
    BoundFilter m_bound;
    bool m_filtered = false;
    mutable FilterColumns m_columns; // typed copies the filters read
    mutable std::vector<quint8> m_pass;

    int m_frozen = 0;
    Missed m_missed = Missed::Nothing;
    bool m_applying = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DataSet::LocateOptions)

// Freezes a dataset's views for a scope.
class ControlsFreezer {
public:
    explicit ControlsFreezer(DataSet *ds) : m_ds(ds) { m_ds->disableControls(); }
    ~ControlsFreezer() { m_ds->enableControls(); }
    ControlsFreezer(const ControlsFreezer &) = delete;
    ControlsFreezer &operator=(const ControlsFreezer &) = delete;

private:
    DataSet *m_ds;
};

// Texts of update kinds as the reconcile dialog shows them.
QString updateKindText(UpdateKind kind);
