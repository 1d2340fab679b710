/*
 * Presents a dataset's visible rows as a flat table, one column per resolved field index, and
 * turns the dataset's signals into model notifications. m_keys mirrors the dataset's rows by their
 * rowKey. A single insert or removal becomes a row notification, a row change becomes dataChanged
 * over all columns, and a filter change becomes a layout change that moves persistent indexes by
 * key. A signal whose row does not fit the mirror falls back to a full reset. setData edits and
 * posts a row in one guarded step.
 */
#include "controls/datasetmodel.h"
#include "dataset/dataset.h"
#include "controls/dialogs.h"

#include <QHash>

DataSetModel::DataSetModel(DataSet *ds, QObject *parent)
    : QAbstractTableModel(parent), m_dataSet(ds)
{
    connect(ds, &DataSet::dataReset, this, &DataSetModel::reset);
    connect(ds, &DataSet::rowsFiltered, this, &DataSetModel::refilter);
    connect(ds, &DataSet::rowInserted, this, [this](int row) {
        // With 5 rows mirrored, row 5 is an append and is taken, while row 6 resets the whole
        // model.
        if (row < 0 || row > m_rows || row >= m_dataSet->recordCount()) {
            reset();
            return;
        }
        beginInsertRows({}, row, row);
        m_keys.insert(m_keys.begin() + row, m_dataSet->rowKey(row));
        m_rows = int(m_keys.size());
        endInsertRows();
    });
    connect(ds, &DataSet::rowRemoved, this, [this](int row) {
        if (row < 0 || row >= m_rows) {
            reset();
            return;
        }
        beginRemoveRows({}, row, row);
        m_keys.erase(m_keys.begin() + row);
        m_rows = int(m_keys.size());
        endRemoveRows();
    });
    connect(ds, &DataSet::rowChanged, this, [this](int row) {
        // With no columns, index(row, -1) would be invalid, so nothing is emitted.
        if (row >= 0 && row < m_rows && !m_fieldIdx.isEmpty())
            emit dataChanged(index(row, 0), index(row, int(m_fieldIdx.size()) - 1));
    });
    resolve();
    takeRows();
}

// Snapshots the keys of every row. An inactive dataset gives no rows.
void DataSetModel::takeRows()
{
    m_keys.clear();
    if (m_dataSet && m_dataSet->isActive()) {
        const int n = m_dataSet->recordCount();
        m_keys.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            m_keys.push_back(m_dataSet->rowKey(i));
    }
    m_rows = int(m_keys.size());
}

// Other rows of the same dataset show: a layout change that moves the views'
// indexes (the current one among them) to where their rows are now.
void DataSetModel::refilter()
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList from = persistentIndexList();
    std::vector<const void *> keys;
    for (const QModelIndex &i : from)
        keys.push_back(i.row() < m_rows ? m_keys[size_t(i.row())] : nullptr);
    takeRows();
    // one scan of the rows for the few keys the indexes hold
    QHash<const void *, int> rowOf;
    for (const void *k : keys)
        if (k)
            rowOf.insert(k, -1);
    // The scan stops once every wanted key has a row. The first row holding a key wins.
    for (int r = 0, found = 0; r < m_rows && found < rowOf.size(); ++r) {
        const auto it = rowOf.find(m_keys[size_t(r)]);
        if (it != rowOf.end() && *it < 0) {
            *it = r;
            ++found;
        }
    }
    QModelIndexList to;
    to.reserve(from.size());
    for (qsizetype k = 0; k < from.size(); ++k) {
        // A row the filter hid gets an invalid index, so the views drop it.
        const int row = keys[size_t(k)] ? rowOf.value(keys[size_t(k)], -1) : -1;
        to << (row >= 0 ? index(row, from[k].column()) : QModelIndex());
    }
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void DataSetModel::setColumns(const QStringList &fieldNames)
{
    beginResetModel();
    m_names = fieldNames;
    // Editable flags are kept by column number, and the columns change meaning here.
    m_editable.clear();
    resolve();
    endResetModel();
}

void DataSetModel::resolve()
{
    m_fieldIdx.clear();
    if (!m_dataSet)
        return;
    // With no names, every field is shown in dataset order.
    if (m_names.isEmpty()) {
        for (int i = 0; i < m_dataSet->fieldCount(); ++i)
            m_fieldIdx << i;
        return;
    }
    for (const QString &n : m_names) {
        const Field *f = m_dataSet->findField(n);
        // An unknown name still makes a column, with -1: its cells are empty and its header shows
        // the name.
        m_fieldIdx << (f ? f->index() : -1);
    }
}

void DataSetModel::reset()
{
    beginResetModel();
    resolve();
    takeRows();
    endResetModel();
}

Field *DataSetModel::fieldAt(int column) const
{
    const int i = fieldIndexAt(column);
    return i >= 0 ? m_dataSet->field(i) : nullptr;
}

int DataSetModel::fieldIndexAt(int column) const
{
    return column >= 0 && column < m_fieldIdx.size() ? m_fieldIdx[column] : -1;
}

void DataSetModel::setColumnEditable(int column, bool editable)
{
    if (editable)
        m_editable.insert(column);
    else
        m_editable.remove(column);
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fieldIdx.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    const int fi = fieldIndexAt(index.column());
    if (fi < 0)
        return {};
    const Field *f = m_dataSet->field(fi);
    const QVariant v = m_dataSet->rowValue(index.row(), fi);
    switch (role) {
    // Display shows the formatted text, the editor gets the field's text form, and RawValueRole
    // gives the stored value.
    case Qt::DisplayRole: return f->displayText(v);
    case Qt::EditRole: return f->text(v);
    case RawValueRole: return v;
    case Qt::TextAlignmentRole:
        return f->isNumeric() ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (const Field *f = fieldAt(section))
            return f->displayLabel();
        // Falls back to the configured name, or an empty string when no names were set.
        return m_names.value(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    if (index.isValid() && m_editable.contains(index.column()))
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only EditRole on a column marked editable is written.
    if (role != Qt::EditRole || !index.isValid() || !m_editable.contains(index.column()))
        return false;
    Field *f = fieldAt(index.column());
    if (!f)
        return false;
    DataSet *ds = m_dataSet;
    const bool ok = Dialogs::guarded([&] {
        // A model row is the dataset row at the same position, because the mirror keeps the
        // dataset's order.
        ds->moveTo(index.row());
        ds->edit();
        // Text from an editor is parsed by the field; any other value is set as it is.
        if (value.typeId() == QMetaType::QString)
            f->setAsString(value.toString());
        else
            f->setValue(value);
        ds->post();
    });
    // A failed step, whether an error or a silent abort, cancels the edit, so the dataset is not
    // left editing.
    if (!ok && ds->isEditing())
        ds->cancel();
    return ok;
}
