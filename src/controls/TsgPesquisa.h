#pragma once
#include "controls/TF_PesquisaGlobal_sg.h"

#include <QPointer>
#include <QSqlDatabase>
#include <QStringList>
#include <QToolButton>
#include <QVariant>
#include <QVariantMap>

#include <QLabel>
#include <QLineEdit>

class DataSet;

// Settings of a lookup.
class TCorvanta : public QObject {
    Q_OBJECT
public:
    explicit TCorvanta(QObject *parent = nullptr) : QObject(parent) {}

    bool Active = false;
    int PacketRecords = -1;
    QSqlDatabase Connection; // the module's connection when not set
    QString MsgNotFound = QStringLiteral("...Não Encontrado");
    int Result = 1;          // 1-based column of the code
    int Default = 1;         // 1-based column searched by default
    TOperador Operator = Contendo;
    int ResultDesc = 2;      // 1-based column of the description
    int Width = 468;

    // The edit that holds the code; for a data-aware edit, its dataset and field.
    void setReturn(QLineEdit *edit, DataSet *dataSet = nullptr, const QString &field = {});
    QLineEdit *Return() const { return m_return; }
    DataSet *ReturnDataSet() const { return m_returnDataSet; }
    QString ReturnField() const { return m_returnField; }
    void setDescription(QLabel *label) { m_description = label; }
    QLabel *Description() const { return m_description; }

    // The statement listing the candidates; setting it rebuilds Params.
    void setSQL(const QString &sql);
    QString SQL() const { return m_sql; }
    // Parameters found in the statement; the screen fills their values.
    QStringList ParamNames() const { return m_paramNames; }
    void setParam(const QString &name, const QVariant &value);
    QVariantMap Params() const { return m_params; }

signals:
    void returnChanged();

private:
    QPointer<QLineEdit> m_return;
    QPointer<DataSet> m_returnDataSet;
    QString m_returnField;
    QPointer<QLabel> m_description;
    QString m_sql;
    QStringList m_paramNames;
    QVariantMap m_params;
};

// The search button beside a code field: F3 or a click lists the valid codes,
// leaving the field checks the code and shows its description.
class TsgPesquisa : public QToolButton {
    Q_OBJECT
public:
    explicit TsgPesquisa(QWidget *parent = nullptr);

    TCorvanta *CorvantaOptions() const { return m_options; }
    QVariant Codigo() const { return m_codigo; }

    // Opens the list (the button's click).
    void pesquisar();
    // Checks the code typed in Return and fills the description; false when unknown.
    bool validar();

    // Hook for tests: how the list dialog is shown (modal by default, through the
    // dialogs service).
signals:
    // Before every search and validation, so the screen can refresh parameters.
    void OnParam();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchReturn();

    TCorvanta *m_options;
    QPointer<QLineEdit> m_watched;
    QVariant m_codigo;
    bool m_askDatabase = true;
};
