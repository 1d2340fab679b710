/*
 * Edits one client's usual purchase weekdays and times in a modal dialog. The constructor builds a
 * check box and a time editor for each weekday from Monday to Saturday and binds each pair to
 * columns of the client data set. setarDiaCompra opens that record for one client, runs the dialog
 * and returns the public alterado flag. gravar writes the widgets into the record and applies it
 * to VANTO_FIN.CLIENTE, while cancelar and the close box drop the edit.
 */
#include "desk/screens/TF_TelemarketingDiaCompra.h"
#include "controls/databinder.h"
#include "dataset/dataset.h"
#include "dataset/flags.h"
#include "controls/dialogs.h"
#include "frame/errors.h"
#include "frame/sqlres.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

TF_TelemarketingDiaCompra::TF_TelemarketingDiaCompra(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_TelemarketingDiaCompra"));
    setWindowTitle(QStringLiteral("Dia de Compra do Cliente"));
    m_cliente = new DataSet(QStringLiteral("CDS_Cliente"), this);
    m_cliente->setSql(sqlStatement(QStringLiteral("desk/q_cliente_dia_compra")));
    m_cliente->setUpdateTable(QStringLiteral("VANTO_FIN.CLIENTE"));
    // The flag key is set in afterOpen, so every reopen for another client in setarDiaCompra sets
    // it again.
    m_cliente->events.afterOpen = [](DataSet &ds) { SetFlagKey(ds, {QStringLiteral("CODIGO_CLIENTE")}); };
    m_binder = new DataBinder(m_cliente, this);

    // The flag suffix builds both the widget names and the column names: "SEG" gives ckbCompraSEG,
    // edtHorarioSEG, COMPRA_SEG and COMPRA_SEG_HORARIO.
    static const struct { const char *caption, *flag; } days[] = {
        {"Segunda - Feira", "SEG"}, {"Terça - Feira", "TER"}, {"Quarta - Feira", "QUA"},
        {"Quinta - Feira", "QUI"}, {"Sexta - Feira", "SEX"}, {"Sábado", "SAB"},
    };
    auto *grid = new QGridLayout;
    int row = 0;
    for (const auto &d : days) {
        auto *box = new QCheckBox(QString::fromUtf8(d.caption), this);
        box->setObjectName(QStringLiteral("ckbCompra") + QLatin1String(d.flag));
        auto *time = new QTimeEdit(this);
        time->setObjectName(QStringLiteral("edtHorario") + QLatin1String(d.flag));
        time->setDisplayFormat(QStringLiteral("HH:mm"));
        grid->addWidget(box, row, 0);
        grid->addWidget(new QLabel(QStringLiteral("Horário"), this), row, 1);
        grid->addWidget(time, row, 2);
        const QString column = QStringLiteral("COMPRA_") + QLatin1String(d.flag);
        // The 1 and 0 are the column values bindCheck pairs with the box, so the column holds a
        // number rather than a boolean.
        m_binder->bindCheck(box, column, 1, 0);
        m_binder->bindDateTime(time, column + QStringLiteral("_HORARIO"));
        ++row;
    }
    auto *save = new QPushButton(QStringLiteral("&Gravar"), this);
    auto *cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancel->setToolTip(QStringLiteral("Fechar a janela"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(grid);
    lay->addLayout(buttons);
    // Save goes through connectGuarded because gravar rethrows the update error after cancelling
    // the pending change.
    Dialogs::connectGuarded(save, &QPushButton::clicked, this, [this] { gravar(); });
    connect(cancel, &QPushButton::clicked, this, &TF_TelemarketingDiaCompra::cancelar);
}

void TF_TelemarketingDiaCompra::gravar()
{
    // Values still held by the widgets are pushed into the record first, so post and applyUpdates
    // see the last edit.
    m_binder->flush();
    if (m_cliente->isEditing())
        m_cliente->post();
    // a refused update is reported with the database's message and nothing is counted as changed
    try {
        m_cliente->applyUpdates();
    } catch (const TmError &) {
        // The refused change is discarded here, so it is not applied again on a later save.
        m_cliente->cancelUpdates();
        alterado = false;
        throw;
    }
    alterado = true;
    accept();
}

void TF_TelemarketingDiaCompra::cancelar()
{
    if (m_cliente->isEditing())
        m_cliente->cancel();
    alterado = false;
    reject();
}

bool TF_TelemarketingDiaCompra::setarDiaCompra(double codigoCliente)
{
    // The data set is closed before the code is set, so open reads the record for this client and
    // not the previous one.
    m_cliente->close();
    m_cliente->setNumber(QStringLiteral("CODIGO_CLIENTE"), codigoCliente);
    m_cliente->open();
    // When no row matches the code, the data set stays empty and out of edit mode, and the dialog
    // still opens.
    if (!m_cliente->isEmpty())
        m_cliente->edit();
    m_binder->refresh();
    // Returns after gravar's accept, after cancelar's reject, or when the user closes the window.
    Dialogs::execModal(this);
    if (m_cliente->isEditing())
        m_cliente->cancel(); // the close box neither saves nor reports a change
    m_cliente->close();
    return alterado;
}
