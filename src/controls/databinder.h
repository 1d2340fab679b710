#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

class DataSet;
class Field;
class QWidget;
class QLineEdit;
class QLabel;
class QPlainTextEdit;
class QComboBox;
class QCheckBox;
class QDateTimeEdit;

// An edit of a field takes at most the characters of the field's column.
void limitToField(QLineEdit *edit, const Field *field);

// Binds controls to fields of a dataset's current record: they show its values
// and, when the operator changes them, put the dataset in edit and write the
// field (edits and memos when they lose the focus or before a post). Edits and
// memos of a text column take no more characters than the column.
class DataBinder : public QObject {
    Q_OBJECT
public:
    explicit DataBinder(DataSet *dataSet, QObject *parent = nullptr);

    DataSet *dataSet() const { return m_ds; }

    void bindEdit(QLineEdit *edit, const QString &field);
    void bindLabel(QLabel *label, const QString &field);
    void bindMemo(QPlainTextEdit *memo, const QString &field);
    // Combo box of fixed items whose text is the field's value.
    void bindCombo(QComboBox *combo, const QString &field);
    // Lookup combo: lists listField of the rows of list, writes their keyField.
    void bindLookup(QComboBox *combo, const QString &field, DataSet *list, const QString &keyField,
                    const QString &listField);
    void bindCheck(QCheckBox *box, const QString &field, const QVariant &checkedValue = 1,
                   const QVariant &uncheckedValue = 0);
    // Date, time or date-time edit (by the edit's display format).
    void bindDateTime(QDateTimeEdit *edit, const QString &field);

    // Writes what the controls hold and not yet written.
    void flush();
    // Shows the current record again.
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Kind { Edit, Label, Memo, Combo, Lookup, Check, DateTime };
    struct Binding {
        Kind kind;
        QPointer<QWidget> widget;
        QString field;
        QVariant checked, unchecked;
        QPointer<DataSet> list;
        QString keyField, listField;
        bool pending = false;
    };

    void add(Binding b);
    void show(Binding &b);
    void write(Binding &b);
    void userChanged(QWidget *w, bool writeNow);
    void cutToField(QPlainTextEdit *memo);
    void fillLookup(Binding &b);
    Binding *bindingOf(QWidget *w);

    QPointer<DataSet> m_ds;
    QList<Binding> m_bindings;
    bool m_updating = false;
};
