/*
 * Picks the sales agent for one client. selecionarRepresentante reopens the agent list with the
 * client and the last sale's agent as parameters, then uses the row count to choose one of three
 * outcomes: warn and return none, take the only row, or fill the combo and show the dialog
 * modally. While the dialog is open, the combo's index moves the dataset cursor, so the row that
 * is current when the dialog closes is the agent returned. cancelarOperacao is set by the Cancel
 * button and checked after every outcome.
 */
#include "desk/screens/TF_TelemarketingSelecionaAgente.h"
#include "controls/databinder.h"
#include "dataset/dataset.h"
#include "controls/dialogs.h"
#include "frame/sqlres.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TF_TelemarketingSelecionaAgente::TF_TelemarketingSelecionaAgente(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_TelemarketingSelecionaAgente"));
    setWindowTitle(QStringLiteral("Selecione o Agente de Vendas"));
    // The dataset belongs to the dialog and is reopened with new parameters on every
    // selecionarRepresentante call.
    m_agentes = new DataSet(QStringLiteral("CDS_SelecionaAgente"), this);
    m_agentes->setSql(sqlStatement(QStringLiteral("desk/q_seleciona_agente")));
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("DBLookupComboBoxSelecionaAgente"));
    m_combo->setMinimumWidth(320);
    auto *ok = new QPushButton(QStringLiteral("&Ok"), this);
    auto *cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancel->setToolTip(QStringLiteral("Fechar a janela"));
    ok->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Agente"), this));
    lay->addWidget(m_combo);
    lay->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // The flag is set before reject() so selecionarRepresentante can tell Cancel apart from OK or
    // the close box once execModal returns.
    connect(cancel, &QPushButton::clicked, this, [this] {
        cancelarOperacao = true;
        reject();
    });
    // the list follows the combo's selection
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this](int i) {
        // QComboBox::clear() reports index -1, and the list may be closed at that moment, so only
        // a real index moves the cursor.
        if (i >= 0 && m_agentes->isActive())
            m_agentes->moveTo(i);
    });
}

void TF_TelemarketingSelecionaAgente::keyPressEvent(QKeyEvent *event)
{
    // Return or Enter accepts from whichever widget has focus, so the shown agent is taken just as
    // with the Ok button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

std::optional<DeskLogic::ChosenAgent>
TF_TelemarketingSelecionaAgente::selecionarRepresentante(double codigoRepresentanteUltimaVenda, double codigoCliente)
{
    // The list is closed first so that open() runs the query again with the new parameter values.
    m_agentes->close();
    m_agentes->setNumber(QStringLiteral("codigo_cliente"), codigoCliente);
    m_agentes->setNumber(QStringLiteral("codigo_agente_ultima_venda"), codigoRepresentanteUltimaVenda);
    m_agentes->open();
    switch (DeskLogic::agentChoice(m_agentes->recordCount())) {
    case DeskLogic::AgentChoice::None:
        Dialogs::handler()->message({Dialogs::Kind::Warning, QStringLiteral("Atenção"),
                                     QString::fromUtf8(DeskLogic::NoAgentMessage), QMessageBox::Ok});
        return std::nullopt;
    case DeskLogic::AgentChoice::Single:
        // With a single row the dialog is never shown, so cancelarOperacao keeps whatever value it
        // already had.
        m_agentes->first();
        break;
    case DeskLogic::AgentChoice::Choose: {
        m_combo->clear();
        // Items are added in row order, so combo index i stands for dataset row i, which the
        // currentIndexChanged handler's moveTo(i) relies on.
        for (m_agentes->first(); !m_agentes->eof(); m_agentes->next())
            m_combo->addItem(m_agentes->value(QStringLiteral("NOME_FANTASIA")).toString());
        // The loop leaves the cursor at eof. The first row, the preselected agent, is made current
        // again because adding the first item already sets the combo to index 0, and
        // setCurrentIndex(0) then may not fire the handler.
        m_agentes->first();
        m_combo->setCurrentIndex(0);
        Dialogs::execModal(this); // the close box counts as OK with the agent shown
        break;
    }
    }
    if (cancelarOperacao)
        return std::nullopt;
    // Reads the current row: the only row, or the row the combo last moved to.
    return DeskLogic::ChosenAgent{m_agentes->value(QStringLiteral("CODIGO_REPRESENTANTE")).toDouble(),
                                  m_agentes->value(QStringLiteral("NOME_FANTASIA")).toString()};
}
