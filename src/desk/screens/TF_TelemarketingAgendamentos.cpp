/*
 * Builds the future-appointments dialog. Its grid has two bands: the appointment's date and time,
 * and the client's data. The grid is bound to the CDS_Agentamentos dataset owned by a
 * FutureSchedules list. mostraNomeFantasia switches which client name column shows, and done
 * closes that dataset before the base dialog finishes.
 */
#include "desk/screens/TF_TelemarketingAgendamentos.h"

#include "controls/DataGrid.h"
#include "controls/gridstyle.h"
#include "dataset/dataset.h"
#include "desk/scheduling.h"
#include "frame/session.h"

#include <QVBoxLayout>

TF_TelemarketingAgendamentos::TF_TelemarketingAgendamentos(QWidget *parent)
    : TCF_Single_Form7(parent), m_list(new FutureSchedules(this))
{
    setObjectName(QStringLiteral("F_TelemarketingAgendamentos"));
    setWindowTitle(QStringLiteral("Telemarketing Agendamentos Futuros"));
    m_grid = new DataGrid(ClientArea);
    m_grid->setObjectName(QStringLiteral("cxGridAgendamentos"));
    // The shared grid style is applied only when Global_Library is set; otherwise the grid keeps
    // its default look.
    if (Global_Library)
        m_grid->applyStyleSheet(GridStyles::Default2());
    const int agenda = m_grid->addBand(QStringLiteral("Agendamento"));
    // The client band has an empty caption, so only the appointment band shows a title.
    const int cliente = m_grid->addBand(QString());
    m_grid->addColumn(QStringLiteral("DATA_AGENDA"), QStringLiteral("Data"), 80, agenda);
    m_grid->addColumn(QStringLiteral("HORA_AGENDA"), QStringLiteral("Hora"), 70, agenda);
    m_grid->addColumn(QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("Cliente"), 60, cliente);
    // Both name column indices are kept for mostraNomeFantasia.
    m_colFantasia = m_grid->addColumn(QStringLiteral("NOME_FANTASIA_CLIENTE"), QStringLiteral("Nome Fantasia"), 260, cliente);
    m_colRazao = m_grid->addColumn(QStringLiteral("RAZAO_SOCIAL_CLIENTE"), QStringLiteral("Razão Social"), 260, cliente);
    m_grid->addColumn(QStringLiteral("CGC"), QStringLiteral("CNPJ"), 130, cliente);
    m_grid->addColumn(QStringLiteral("TELEFONE"), QStringLiteral("Telefone"), 120, cliente);
    m_grid->addColumn(QStringLiteral("NOME_CONTATO"), QStringLiteral("Contato"), 160, cliente);
    // The dataset is bound only after every column is added.
    m_grid->setDataSet(m_list->CDS_Agentamentos);
    auto *v = new QVBoxLayout(ClientArea);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(m_grid);
    resize(960, 480);
}

void TF_TelemarketingAgendamentos::mostraNomeFantasia(bool fantasia)
{
    // Exactly one name column stays visible: true shows the trade name, false shows the legal
    // name.
    m_grid->setColumnVisible(m_colFantasia, fantasia);
    m_grid->setColumnVisible(m_colRazao, !fantasia);
}

void TF_TelemarketingAgendamentos::done(int result)
{
    // The dataset is closed before the base done runs, each time the dialog ends.
    m_list->CDS_Agentamentos->close();
    TCF_Single_Form7::done(result);
}
