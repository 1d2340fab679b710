#pragma once
#include <QObject>
#include <QPointer>
#include <functional>

class DataSet;
class QAbstractButton;
class QWidget;

// Record controller: wires insert, edit, delete, save and save-and-insert
// buttons of a screen to one dataset, with an optional detail screen shown
// modally. Each button keeps its own handler, run before or after the
// controller's part as stated at each setter.
class TsgDataControl : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;
    // Creates the detail screen for a parent window.
    using DetailFactory = std::function<QWidget *(QWidget *parent)>;

    explicit TsgDataControl(QObject *owner = nullptr);
    ~TsgDataControl() override;

    void setMainTable(DataSet *dataSet) { m_table = dataSet; }
    DataSet *MainTable() const { return m_table; }
    // Own handler first, then insert with the detail screen.
    void setButtonInsert(QAbstractButton *button, Handler own = {});
    // Edit (detail screen when there are rows), then the own handler.
    void setButtonEdit(QAbstractButton *button, Handler own = {});
    // Delete, then the own handler.
    void setButtonDelete(QAbstractButton *button, Handler own = {});
    // Own handler, then save, then close the detail screen.
    void setButtonPost(QAbstractButton *button, Handler own = {});
    // Save when inserting or editing, insert without the detail screen, then the own handler.
    void setButtonPostInsert(QAbstractButton *button, Handler own = {});
    void setFormDetail(DetailFactory factory) { m_factory = std::move(factory); }
    // Object name of the control focused in the detail screen.
    void setFirstTabField(const QString &objectName) { m_firstTabField = objectName; }
    QWidget *detailScreen() const { return m_detail; }

    void insert(bool withDetail);
    void edit();
    void remove();
    void save();

private:
    void wire(QAbstractButton *button, std::function<void()> action);
    QWidget *detail();
    void showDetail();
    bool closeGuard();

    QPointer<DataSet> m_table;
    DetailFactory m_factory;
    QString m_firstTabField;
    QPointer<QWidget> m_detail;
    QPointer<QWidget> m_parentWindow;
};
