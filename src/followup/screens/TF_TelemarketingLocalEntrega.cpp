/*
 * Builds the edit form for one delivery place of a client. Every edit is bound by field name to
 * the details' CDS_LocalEntrega data set, and the UF and CEP edits get search controls that write
 * their result back into the same data set. The inherited new-record button is disabled and
 * hidden, and each show refreshes the binder so the edits read the current row.
 */
#include "followup/screens/TF_TelemarketingLocalEntrega.h"

#include "controls/TsgPesquisa.h"
#include "controls/databinder.h"
#include "dataset/dataset.h"
#include "followup/clientdetails.h"
#include "frame/sqlres.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>

// details must be valid at construction; its delivery-place data set backs both the binder and the
// two search returns.
TF_TelemarketingLocalEntrega::TF_TelemarketingLocalEntrega(ClientDetails *details, QWidget *parent)
    : TCF_DetailGrid7(parent), m_binder(new DataBinder(details->CDS_LocalEntrega, this))
{
    setObjectName(QStringLiteral("F_TelemarketingLocalEntrega"));
    setWindowTitle(QStringLiteral("Local de Entrega"));
    // Disabling alone would leave the button visible, so the loop below also hides the tool bar
    // action that carries it.
    B_Novo->setEnabled(false);
    for (QAction *a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == B_Novo)
            a->setVisible(false); // a tool bar shows its widgets through their actions
    // "&Grava" has no action of its own: the controller saves when the screen closes

    auto *f = new QFormLayout(ClientArea);
    // When search is given, the new search control sits to the right of the edit in the same form
    // row and is stored through the pointer. sgPesquisaUf and sgPesquisaCep therefore exist only
    // after their edit calls below.
    auto edit = [&](const QString &name, const QString &caption, const QString &field, TsgPesquisa **search = nullptr) {
        auto *e = new QLineEdit(ClientArea);
        e->setObjectName(name);
        m_binder->bindEdit(e, field);
        if (search) {
            auto *row = new QHBoxLayout;
            *search = new TsgPesquisa(ClientArea);
            row->addWidget(e);
            row->addWidget(*search);
            f->addRow(caption, row);
        } else {
            f->addRow(caption, e);
        }
        return e;
    };
    edtEndereco = edit(QStringLiteral("edtEndereco"), QStringLiteral("Endereço"), QStringLiteral("ENDERECO"));
    edtBairro = edit(QStringLiteral("edtBairro"), QStringLiteral("Bairro"), QStringLiteral("BAIRRO"));
    edtCidade = edit(QStringLiteral("edtCidade"), QStringLiteral("Cidade"), QStringLiteral("CIDADE"));
    edtUf = edit(QStringLiteral("edtUf"), QStringLiteral("UF"), QStringLiteral("UF"), &sgPesquisaUf);
    edtTelefone = edit(QStringLiteral("edtTelefone"), QStringLiteral("Telefone"), QStringLiteral("TELEFONE"));
    edtCep = edit(QStringLiteral("edtCep"), QStringLiteral("CEP"), QStringLiteral("CEP"), &sgPesquisaCep);
    edtCnpj = edit(QStringLiteral("edtCnpj"), QStringLiteral("CNPJ"), QStringLiteral("CNPJ_COBRANCA"));
    edtInscricaoEstadual =
        edit(QStringLiteral("edtInscricaoEstadual"), QStringLiteral("Inscrição Estadual"), QStringLiteral("INSCRICAO_ESTADUAL"));
    edtItinerario = edit(QStringLiteral("edtItinerario"), QStringLiteral("Itinerário"), QStringLiteral("ITINERARIO"));
    edtNumeroMatricula =
        edit(QStringLiteral("edtNumeroMatricula"), QStringLiteral("Número Matrícula"), QStringLiteral("NUMERO_MATRICULA"));

    DataSet *l = details->CDS_LocalEntrega;
    // Both searches follow the same setup and differ only in SQL, Default and the not-found
    // message. setReturn sends the picked value to the edit and to the matching data set field.
    TCorvanta *uf = sgPesquisaUf->CorvantaOptions();
    uf->setSQL(sqlStatement(QStringLiteral("followup/pesquisa_uf")));
    uf->Result = 1;
    uf->Default = 2;
    uf->Operator = Iniciado;
    uf->MsgNotFound = QStringLiteral("UF Não Encontrada");
    uf->setReturn(edtUf, l, QStringLiteral("UF"));
    TCorvanta *cep = sgPesquisaCep->CorvantaOptions();
    cep->setSQL(sqlStatement(QStringLiteral("followup/pesquisa_cep")));
    cep->Result = 1;
    cep->Default = 3;
    cep->Operator = Iniciado;
    cep->MsgNotFound = QStringLiteral("CEP Não Encontrado");
    cep->setReturn(edtCep, l, QStringLiteral("CEP"));
    resize(520, 380);
}

void TF_TelemarketingLocalEntrega::FormShow()
{
    // Reloads the edits from the data set's current row at each show, not only at construction.
    m_binder->refresh();
}
