#pragma once
#include <QAbstractTableModel>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <vector>

class DataSet;
class Field;

// Table model over the visible rows of a dataset: one column per chosen field,
// display text with the field's display format. Editable columns edit the row
// and post it at once.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Roles { RawValueRole = Qt::UserRole + 1 };

    explicit DataSetModel(DataSet *dataSet, QObject *parent = nullptr);

    DataSet *dataSet() const { return m_dataSet; }
    // Fields shown as columns, by name; every field when empty.
    void setColumns(const QStringList &fieldNames);
    QStringList columns() const { return m_names; }
    // The dataset field of a column, nullptr when the dataset lacks it.
    Field *fieldAt(int column) const;
    int fieldIndexAt(int column) const;
    void setColumnEditable(int column, bool editable);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    void resolve();
    void reset();
    void takeRows();
    void refilter();

    QPointer<DataSet> m_dataSet;
    QStringList m_names;
    QList<int> m_fieldIdx; // per column, -1 when missing
    QSet<int> m_editable;
    std::vector<const void *> m_keys; // the dataset's rows the model shows, in order
    int m_rows = 0;
};
