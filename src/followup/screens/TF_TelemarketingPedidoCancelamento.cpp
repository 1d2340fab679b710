/*
 * Asks for a cancellation motive and passes it with the order number to Cancellation. FormShow
 * reloads the motive list into the combo box on each show, and confirming closes the form only
 * when Cancellation reports success.
 */
#include "followup/screens/TF_TelemarketingPedidoCancelamento.h"

#include "controls/dialogs.h"
#include "dataset/dataset.h"
#include "followup/cancellation.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>

TF_TelemarketingPedidoCancelamento::TF_TelemarketingPedidoCancelamento(QWidget *parent)
    : TCF_Single_Form7(parent), m_cancellation(new Cancellation(this))
{
    setObjectName(QStringLiteral("F_TelemarketingPedidoCancelamento"));
    setWindowTitle(QStringLiteral("Motivo Cancelamento Pedido"));
    // "&Confirmar" first, "&Sair" right after it
    B_Confirmar = new QToolButton(ToolBar1);
    B_Confirmar->setObjectName(QStringLiteral("B_Confirmar"));
    B_Confirmar->setText(QStringLiteral("&Confirmar"));
    B_Confirmar->setToolTip(QStringLiteral("Confirmar Cancelamento"));
    B_Confirmar->setStatusTip(B_Confirmar->toolTip());
    B_Confirmar->setFixedSize(70, 26);
    B_Confirmar->setAutoRaise(true);
    // Inserting before the first existing action puts Confirmar leftmost, so the base tool bar
    // must already hold an action.
    ToolBar1->insertWidget(ToolBar1->actions().constFirst(), B_Confirmar);
    Dialogs::connectGuarded(B_Confirmar, &QToolButton::clicked, this, [this] { B_ConfirmarClick(); });

    auto *h = new QHBoxLayout(ClientArea);
    h->setContentsMargins(12, 16, 12, 16);
    auto *label = new QLabel(QStringLiteral("Motivo"), ClientArea);
    cmbMotivo = new QComboBox(ClientArea);
    cmbMotivo->setObjectName(QStringLiteral("cmbMotivo"));
    cmbMotivo->setMinimumWidth(320);
    label->setBuddy(cmbMotivo);
    h->addWidget(label);
    h->addWidget(cmbMotivo, 1);
    resize(460, 120);
}

TF_TelemarketingPedidoCancelamento::~TF_TelemarketingPedidoCancelamento() = default;

void TF_TelemarketingPedidoCancelamento::FormShow()
{
    Dialogs::guarded([this] {
        m_cancellation->abreMotivos();
        DataSet *m = m_cancellation->motivos();
        cmbMotivo->clear();
        // Each item shows DESCRICAO and carries its motive number as item data, which confirming
        // reads back.
        for (m->first(); !m->eof(); m->next())
            cmbMotivo->addItem(m->value(QStringLiteral("DESCRICAO")).toString(),
                               m->value(QStringLiteral("SEQUENCIAL_MOTIVO_CANCELAMENTO")));
        // Selects the item whose data is 0; when none matches, findData gives -1 and qMax turns it
        // into the first item.
        cmbMotivo->setCurrentIndex(qMax(0, cmbMotivo->findData(0)));
    });
}

void TF_TelemarketingPedidoCancelamento::B_ConfirmarClick()
{
    m_cancellation->pedido = pedido;
    const QVariant motivo = cmbMotivo->currentData();
    // With no selectable item the current data is invalid and motive 0 is passed; a false result
    // leaves the form open.
    if (m_cancellation->confirmar(motivo.isValid() ? motivo.toDouble() : 0))
        close();
}
