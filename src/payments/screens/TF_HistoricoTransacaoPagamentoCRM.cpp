/*
 * Read-only history screen for one order. The constructor binds a DataSet with the history
 * statement to a grid of fixed columns. SetSequencialPedido only stores the order number, and
 * FormShow reopens the DataSet with that number bound, so the number must be set before the screen
 * is shown for it to take effect.
 */
#include "payments/screens/TF_HistoricoTransacaoPagamentoCRM.h"
#include "controls/DataGrid.h"
#include "dataset/dataset.h"
#include "frame/sqlres.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

TF_HistoricoTransacaoPagamentoCRM::TF_HistoricoTransacaoPagamentoCRM(QWidget *parent) : TCF_Single_Form7(parent)
{
    setObjectName(QStringLiteral("F_HistoricoTransacaoPagamentoCRM"));
    setWindowTitle(QStringLiteral("Histórico Transação Pagamento"));
    resize(980, 360);

    m_historico = new DataSet(QStringLiteral("Q_HistoricoTransacaoPagamento"), this);
    m_historico->setSql(sqlStatement(QStringLiteral("payments/q_historico_transacao_pagamento")));
    // Runs as the afterOpen event, once the fields exist. The three date fields get date and time
    // formats and VALOR gets a two-decimal format. A field missing from the result is skipped
    // rather than treated as an error.
    m_historico->events.afterOpen = [](DataSet &ds) {
        for (const char *name : {"DATA", "DATA_EVENTO", "VIGENCIA_AUTORIZACAO"})
            if (Field *f = ds.findField(QLatin1String(name)))
                f->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        if (Field *f = ds.findField(QStringLiteral("VALOR")))
            f->setDisplayFormat(QStringLiteral(",0.00"));
    };

    m_grid = new DataGrid(ClientArea);
    m_grid->setObjectName(QStringLiteral("cxGridHistorico"));
    m_grid->addColumn(QStringLiteral("DESCRICAO_OPERACAO"), QStringLiteral("Operação"), 170);
    m_grid->addColumn(QStringLiteral("DATA"), QStringLiteral("Data"), 130);
    m_grid->addColumn(QStringLiteral("DATA_EVENTO"), QStringLiteral("Data Evento"), 130);
    m_grid->addColumn(QStringLiteral("VIGENCIA_AUTORIZACAO"), QStringLiteral("Vigência"), 130);
    m_grid->addColumn(QStringLiteral("VALOR"), QStringLiteral("Valor"), 90);
    m_grid->addColumn(QStringLiteral("DESCRICAO_STATUS"), QStringLiteral("Status"), 100);
    m_grid->addColumn(QStringLiteral("SIGNIFICADO"), QStringLiteral("Motivo"), 200);
    m_grid->setDataSet(m_historico);
    // the reason may run over several lines
    m_grid->view()->setWordWrap(true);
    // Row heights follow their contents, so a wrapped reason is shown in full instead of being cut
    // at one line.
    m_grid->view()->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}

void TF_HistoricoTransacaoPagamentoCRM::SetSequencialPedido(double ASequencialPedido)
{
    m_sequencialPedido = ASequencialPedido;
}

void TF_HistoricoTransacaoPagamentoCRM::FormShow()
{
    // The DataSet is closed before the number is bound again, so each showing reads the history
    // with the current order number. If SetSequencialPedido was never called, 0 is bound.
    m_historico->close();
    m_historico->setNumber(QStringLiteral("SEQUENCIAL_PEDIDO"), m_sequencialPedido);
    m_historico->open();
}
