/*
 * Builds the client details screen from two group boxes of line edits, one for the main address
 * and one for billing, bound through a DataBinder to fields of ClientDetails' CDS_Cliente, plus a
 * grid of delivery locations over CDS_LocalEntrega. Lookup controls fill the CEP and UF edits from
 * SQL resources, and leaving a CEP edit calls ClientDetails::preencheCep for that address. A
 * TsgDataControl runs the grid's add, change and delete buttons and opens
 * TF_TelemarketingLocalEntrega on the same ClientDetails. FormShow loads the client in
 * codigo_cliente and enables editing according to ClientDetails::permissaoCadastro; saving flushes
 * the binder, calls grava and closes.
 */
#include "followup/screens/TF_TelemarketingDetalhesCliente.h"

#include "controls/DataGrid.h"
#include "controls/TsgDataControl.h"
#include "controls/TsgPesquisa.h"
#include "controls/databinder.h"
#include "controls/dialogs.h"
#include "controls/gridstyle.h"
#include "controls/widgethelpers.h"
#include "dataset/dataset.h"
#include "followup/clientdetails.h"
#include "followup/screens/TF_TelemarketingLocalEntrega.h"
#include "frame/session.h"
#include "frame/sqlres.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Sets up one CEP lookup: the statement comes from the followup/pesquisa_cep resource and the
// chosen value is returned into the given edit and data set field. Both CEP lookups share these
// settings and differ only in edit, field and not-found message.
void cepSearch(TsgPesquisa *p, QLineEdit *edit, DataSet *ds, const QString &field, const QString &notFound)
{
    TCorvanta *o = p->CorvantaOptions();
    o->setSQL(sqlStatement(QStringLiteral("followup/pesquisa_cep")));
    o->Result = 1;
    o->Default = 3;
    o->Operator = Iniciado;
    o->MsgNotFound = notFound;
    o->setReturn(edit, ds, field);
}

} // namespace

// Lays out everything inside ClientArea, with the two address boxes side by side in a row on top
// and the delivery box below.
TF_TelemarketingDetalhesCliente::TF_TelemarketingDetalhesCliente(QWidget *parent)
    : TCF_DetailGrid7(parent), m_details(new ClientDetails(this)), m_controle(new TsgDataControl(this))
{
    setObjectName(QStringLiteral("F_TelemarketingDetalhesCliente"));
    setWindowTitle(QStringLiteral("Detalhes Cliente"));
    // Inserting is not offered here: the New button is disabled, its tool-bar action is hidden and
    // the Novo action is disabled.
    B_Novo->setEnabled(false);
    for (QAction *a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == B_Novo)
            a->setVisible(false); // a tool bar shows its widgets through their actions
    Novo->setEnabled(false);
    // B_GravaClick checks the button's enabled state itself before saving.
    Dialogs::connectGuarded(B_Grava, &QToolButton::clicked, this, [this] { B_GravaClick(); });
    // m_details was made in the initializer list, so CDS_Cliente already exists when the binder is
    // built on it; every edit below binds to this data set.
    DataSet *c = m_details->CDS_Cliente;
    m_binder = new DataBinder(c, this);

    auto *v = new QVBoxLayout(ClientArea);
    auto *top = new QHBoxLayout;
    v->addLayout(top);
    // Creates a titled box parented to ClientArea with the given object name; the caller adds it
    // to a layout.
    auto group = [&](const QString &name, const QString &title) {
        auto *g = new QGroupBox(title, ClientArea);
        g->setObjectName(name);
        return g;
    };
    // a labelled edit bound to a field, placed in a grid row
    auto edit = [&](QGroupBox *g, QGridLayout *l, int row, int col, const QString &caption, const QString &name,
                    const QString &field, int span = 1) {
        auto *e = new QLineEdit(g);
        e->setObjectName(name);
        m_binder->bindEdit(e, field);
        // The label goes one column left of the edit, and an empty caption leaves none. For
        // example, edtEndereco at row 1, column 1, span 2 gets its label at (1,0) and covers
        // columns 1 and 2, so edtNumero sits unlabelled in column 3 on the same row.
        if (!caption.isEmpty())
            l->addWidget(new QLabel(caption, g), row, col - 1);
        l->addWidget(e, row, col, 1, span);
        return e;
    };

    GroupBox1 = group(QStringLiteral("GroupBox1"), QStringLiteral("Endereço Principal"));
    auto *g1 = new QGridLayout(GroupBox1);
    edtCep = edit(GroupBox1, g1, 0, 1, QStringLiteral("Cep"), QStringLiteral("edtCep"), QStringLiteral("CEP"));
    // The CEP lookup sits to the right of the CEP edit, in column 2.
    sgPesquisa1 = new TsgPesquisa(GroupBox1);
    sgPesquisa1->setObjectName(QStringLiteral("sgPesquisa1"));
    g1->addWidget(sgPesquisa1, 0, 2);
    edtEndereco = edit(GroupBox1, g1, 1, 1, QStringLiteral("Endereço / Número"), QStringLiteral("edtEndereco"),
                       QStringLiteral("ENDERECO"), 2);
    edtNumero = edit(GroupBox1, g1, 1, 3, QString(), QStringLiteral("edtNumero"), QStringLiteral("NUMERO"));
    edtBairro = edit(GroupBox1, g1, 2, 1, QStringLiteral("Bairro"), QStringLiteral("edtBairro"), QStringLiteral("BAIRRO"), 3);
    edtCidade = edit(GroupBox1, g1, 3, 1, QStringLiteral("Cidade"), QStringLiteral("edtCidade"), QStringLiteral("CIDADE"), 3);
    edtUf = edit(GroupBox1, g1, 4, 1, QStringLiteral("UF"), QStringLiteral("edtUf"), QStringLiteral("UF"));
    sgPesquisa2 = new TsgPesquisa(GroupBox1);
    sgPesquisa2->setObjectName(QStringLiteral("sgPesquisa2"));
    g1->addWidget(sgPesquisa2, 4, 2);
    edtPontoReferencia = edit(GroupBox1, g1, 5, 1, QStringLiteral("Ponto de Referência"),
                              QStringLiteral("edtPontoReferencia"), QStringLiteral("PONTO_REFERENCIA"), 3);
    edtFone = edit(GroupBox1, g1, 6, 1, QStringLiteral("Fone"), QStringLiteral("edtFone"), QStringLiteral("FONE"));
    edtFax = edit(GroupBox1, g1, 6, 3, QStringLiteral("Fax"), QStringLiteral("edtFax"), QStringLiteral("FAX"));
    edtEmail = edit(GroupBox1, g1, 7, 1, QStringLiteral("E-Mail"), QStringLiteral("edtEmail"), QStringLiteral("E_MAIL"), 3);
    edtCaixaPostal = edit(GroupBox1, g1, 8, 1, QStringLiteral("Caixa Postal"), QStringLiteral("edtCaixaPostal"),
                          QStringLiteral("CAIXA_POSTAL"));
    // addresses and phones get the room; numbers and faxes what they need
    g1->setColumnStretch(1, 3);
    g1->setColumnStretch(3, 2);
    top->addWidget(GroupBox1);

    GroupBox2 = group(QStringLiteral("GroupBox2"), QStringLiteral("Endereço de Cobrança"));
    auto *g2 = new QGridLayout(GroupBox2);
    edtCepCobranca = edit(GroupBox2, g2, 0, 1, QStringLiteral("CEP"), QStringLiteral("edtCepCobranca"),
                          QStringLiteral("CEP_COBRANCA"));
    sgPesquisa3 = new TsgPesquisa(GroupBox2);
    sgPesquisa3->setObjectName(QStringLiteral("sgPesquisa3"));
    g2->addWidget(sgPesquisa3, 0, 2);
    edtEnderecoCobranca = edit(GroupBox2, g2, 1, 1, QStringLiteral("Endereço / Número"),
                               QStringLiteral("edtEnderecoCobranca"), QStringLiteral("ENDERECO_COBRANCA"), 2);
    edtNumeroCobranca = edit(GroupBox2, g2, 1, 3, QString(), QStringLiteral("edtNumeroCobranca"),
                             QStringLiteral("NUMERO_COBRANCA"));
    edtBairroCobranca = edit(GroupBox2, g2, 2, 1, QStringLiteral("Bairro"), QStringLiteral("edtBairroCobranca"),
                             QStringLiteral("BAIRRO_COBRANCA"), 3);
    edtCidadeCobranca = edit(GroupBox2, g2, 3, 1, QStringLiteral("Cidade"), QStringLiteral("edtCidadeCobranca"),
                             QStringLiteral("CIDADE_COBRANCA"), 3);
    edtPontoReferenciaCobranca = edit(GroupBox2, g2, 4, 1, QStringLiteral("Ponto de Referência"),
                                      QStringLiteral("edtPontoReferenciaCobranca"),
                                      QStringLiteral("PONTO_REFERENCIA_COBRANCA"), 3);
    edtFoneCobranca = edit(GroupBox2, g2, 5, 1, QStringLiteral("Fone"), QStringLiteral("edtFoneCobranca"),
                           QStringLiteral("FONE_COBRANCA"));
    edtFaxCobranca = edit(GroupBox2, g2, 5, 3, QString(), QStringLiteral("edtFaxCobranca"), QStringLiteral("FAX_COBRANCA"));
    edtEmailCobranca = edit(GroupBox2, g2, 6, 1, QStringLiteral("E-mail"), QStringLiteral("edtEmailCobranca"),
                            QStringLiteral("E_MAIL_COBRANCA"), 3);
    edtCaixaPostalCobranca = edit(GroupBox2, g2, 7, 1, QStringLiteral("Caixa Postal"),
                                  QStringLiteral("edtCaixaPostalCobranca"), QStringLiteral("CAIXA_POSTAL_COBRANCA"));
    edtCnpjCobranca = edit(GroupBox2, g2, 8, 1, QStringLiteral("CNPJ"), QStringLiteral("edtCnpjCobranca"),
                           QStringLiteral("CNPJ_COBRANCA"), 3);
    g2->setColumnStretch(1, 3);
    g2->setColumnStretch(3, 2);
    top->addWidget(GroupBox2);

    // The CEP lookups write into the CEP and CEP_COBRANCA fields of CDS_Cliente. Only the main
    // address has a UF edit, so only it gets a UF lookup, set up like the CEP ones but with its
    // own statement, Default 2 and message.
    cepSearch(sgPesquisa1, edtCep, c, QStringLiteral("CEP"), QStringLiteral("Cep Não Encontrado"));
    cepSearch(sgPesquisa3, edtCepCobranca, c, QStringLiteral("CEP_COBRANCA"), QStringLiteral("Cep Não Encontrado"));
    TCorvanta *uf = sgPesquisa2->CorvantaOptions();
    uf->setSQL(sqlStatement(QStringLiteral("followup/pesquisa_uf")));
    uf->Result = 1;
    uf->Default = 2;
    uf->Operator = Iniciado;
    uf->MsgNotFound = QStringLiteral("UF Não Encontrada");
    uf->setReturn(edtUf, c, QStringLiteral("UF"));
    // editingFinished fires when Return is pressed or the edit loses focus, and each handler
    // passes ClientDetails the address that the edit belongs to.
    Dialogs::connectGuarded(edtCep, &QLineEdit::editingFinished, this, [this] { edtCepExit(); });
    Dialogs::connectGuarded(edtCepCobranca, &QLineEdit::editingFinished, this,
            [this] { edtCepCobrancaExit(); });

    GroupBox3 = group(QStringLiteral("GroupBox3"), QStringLiteral("Local de Entrega"));
    auto *g3 = new QVBoxLayout(GroupBox3);
    auto *buttons = new QHBoxLayout;
    // The hint serves as both the button's text and its tooltip.
    auto button = [&](const QString &name, const QString &hint) {
        auto *b = new QPushButton(hint, GroupBox3);
        b->setObjectName(name);
        b->setToolTip(hint);
        buttons->addWidget(b);
        return b;
    };
    b_adiciona = button(QStringLiteral("b_adiciona"), QStringLiteral("Incluir Novo Registro"));
    B_Altera = button(QStringLiteral("B_Altera"), QStringLiteral("Altera Itens Pedido"));
    b_exclui = button(QStringLiteral("b_exclui"), QStringLiteral("Excluir Registro"));
    buttons->addStretch(1);
    g3->addLayout(buttons);
    gridLocalEntrega = new DataGrid(GroupBox3);
    gridLocalEntrega->setObjectName(QStringLiteral("gridLocalEntrega"));
    gridLocalEntrega->setDataSet(m_details->CDS_LocalEntrega);
    if (Global_Library)
        gridLocalEntrega->applyStyleSheet(GridStyles::Default());
    gridLocalEntrega->addColumn(QStringLiteral("CODIGO_LOCAL"), QStringLiteral("Local"), 60);
    gridLocalEntrega->addColumn(QStringLiteral("CEP"), QStringLiteral("CEP"), 80);
    gridLocalEntrega->addColumn(QStringLiteral("ENDERECO"), QStringLiteral("Endereço"), 220);
    gridLocalEntrega->addColumn(QStringLiteral("BAIRRO"), QStringLiteral("Bairro"), 130);
    gridLocalEntrega->addColumn(QStringLiteral("CIDADE"), QStringLiteral("Cidade"), 130);
    gridLocalEntrega->addColumn(QStringLiteral("UF"), QStringLiteral("UF"), 35);
    gridLocalEntrega->addColumn(QStringLiteral("TELEFONE"), QStringLiteral("Telefone"), 110);
    gridLocalEntrega->addColumn(QStringLiteral("CNPJ_COBRANCA"), QStringLiteral("CNPJ"), 130);
    g3->addWidget(gridLocalEntrega);
    // Stretch 1 gives GroupBox3, and so the grid, the height left over by the address row.
    v->addWidget(GroupBox3, 1);

    // The data control drives CDS_LocalEntrega through the three buttons; only insert carries an
    // extra call, to gravaClienteEmEdicao on m_details.
    m_controle->setMainTable(m_details->CDS_LocalEntrega);
    m_controle->setButtonInsert(b_adiciona, [this] { m_details->gravaClienteEmEdicao(); });
    m_controle->setButtonEdit(B_Altera);
    m_controle->setButtonDelete(b_exclui);
    // The factory captures the ClientDetails pointer rather than this, and each detail form it
    // makes works on that same object.
    ClientDetails *details = m_details;
    m_controle->setFormDetail([details](QWidget *parent) { return new TF_TelemarketingLocalEntrega(details, parent); });
    // The Adiciona, Modifica and Exclui actions click the matching button only while it is
    // enabled, so they follow the data control's state. Because the button is the context object,
    // each connection ends when its button is destroyed.
    connect(Adiciona, &QAction::triggered, b_adiciona, [this] { if (b_adiciona->isEnabled()) b_adiciona->click(); });
    connect(Modifica, &QAction::triggered, B_Altera, [this] { if (B_Altera->isEnabled()) B_Altera->click(); });
    connect(Exclui, &QAction::triggered, b_exclui, [this] { if (b_exclui->isEnabled()) b_exclui->click(); });
    resize(960, 540);
}

TF_TelemarketingDetalhesCliente::~TF_TelemarketingDetalhesCliente() = default;

void TF_TelemarketingDetalhesCliente::FormShow()
{
    Dialogs::guarded([this] {
        // The client is opened before the binder refreshes, so the edits show the loaded record.
        m_details->abre(codigo_cliente);
        m_binder->refresh();
        // One permission check decides the three boxes, the save button and action, and the CEP
        // and UF edits. Those edits are set after the box pass, so they end with the same state as
        // the rest.
        const bool permite = ClientDetails::permissaoCadastro();
        for (QGroupBox *g : {GroupBox1, GroupBox2, GroupBox3})
            HabilitaControles(g, permite);
        B_Grava->setEnabled(permite);
        Grava->setEnabled(permite);
        for (QLineEdit *e : {edtCep, edtUf, edtCepCobranca})
            e->setEnabled(permite);
    });
}

void TF_TelemarketingDetalhesCliente::B_GravaClick()
{
    // Prevents saving while FormShow has left the button disabled for lack of permission.
    if (!B_Grava->isEnabled())
        return;
    // The binder is flushed before grava, so what the edits hold has been passed to the data set
    // when it is saved. The screen closes only after grava returns.
    m_binder->flush();
    m_details->grava();
    close();
}

void TF_TelemarketingDetalhesCliente::edtCepExit()
{
    m_details->preencheCep(ClientDetails::Endereco::Principal);
}

void TF_TelemarketingDetalhesCliente::edtCepCobrancaExit()
{
    m_details->preencheCep(ClientDetails::Endereco::Cobranca);
}
