/*
 * Shows a client's profile window. The upper tabs hold credit standing, receivable titles,
 * registration data, block history and occurrences, and the lower ones hold recent purchases and
 * twelve-month charts, all read from the TDMTelemarketing data sets that ClientProfile loads.
 * Callers go through carregaTelemarketingPerfilCliente, which loads everything, fills the labels
 * and then runs the form modally, so FormShow sees loaded data and resets the purchases list and
 * pages. Labels in the credit and registration tabs carry a creditField or clientField property
 * naming their source field, and mostraDados fills them by scanning for those properties. Charts
 * load only when their page becomes visible.
 */
#include "followup/screens/TF_TelemarketingPerfilCliente.h"
#include "followup/screens/TF_TelemarketingPedidoCancelamento.h"

#include "controls/clientcharts.h"
#include "controls/profilewidgets.h"
#include "controls/DataGrid.h"
#include "controls/dialogs.h"
#include "controls/gridstyle.h"
#include "dataset/dataset.h"
#include "dataset/field.h"
#include "followup/clientprofile.h"
#include "frame/session.h"
#include "orders/TDMTelemarketing.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

using namespace ProfileWidgets;

// The profile is created in the initializer list because every build routine below reads its data
// sets through dm().
TF_TelemarketingPerfilCliente::TF_TelemarketingPerfilCliente(QWidget *parent)
    : TCF_Single_Form7(parent), m_profile(new ClientProfile(this))
{
    setObjectName(QStringLiteral("F_TelemarketingPerfilCliente"));
    setWindowTitle(QStringLiteral("Perfil do Cliente"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    lblTitulo = new QLabel(QStringLiteral("Perfil do Cliente"), ToolBar1);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    lblTitulo->setAlignment(Qt::AlignCenter);
    lblTitulo->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold; color: navy;"));
    lblTitulo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The title label expands to take the spare tool bar width, pushing the client label to its
    // right end.
    ToolBar1->addWidget(lblTitulo);
    lblCliente = new QLabel(ToolBar1);
    lblCliente->setObjectName(QStringLiteral("lblCliente"));
    lblCliente->setStyleSheet(QStringLiteral("font-size: 11pt; font-weight: bold; color: navy; padding: 0 8px;"));
    ToolBar1->addWidget(lblCliente);

    auto *v = new QVBoxLayout(ClientArea);
    auto *split = new QSplitter(Qt::Vertical, ClientArea);
    TDMTelemarketing *dm = m_profile->dm();

    PageControlPerfil = new QTabWidget(split);
    PageControlPerfil->setObjectName(QStringLiteral("PageControlPerfil"));
    // Tab order follows call order; each build routine also stores its widgets in members used
    // later.
    PageControlPerfil->addTab(buildCreditos(), QStringLiteral("Créditos"));
    PageControlPerfil->addTab(buildTitulos(), QStringLiteral("Títulos a Receber"));
    PageControlPerfil->addTab(buildCadastro(), QStringLiteral("Dados Cadastrais"));
    gridBloqueio = readOnlyGrid(PageControlPerfil, QStringLiteral("gridBloqueio"), dm->CDS_Bloqueio);
    addColumns(gridBloqueio, {{"DATA", "Data", 130}, {"TIPO", "Tipo", 100}, {"MOTIVO", "Motivo", 320},
                              {"SITUACAO_ANTERIOR", "Situação Anterior", 220}, {"USUARIO", "Usuário", 120}});
    PageControlPerfil->addTab(gridBloqueio, QStringLiteral("Crédito/Bloqueio"));
    gridOcorrencias = readOnlyGrid(PageControlPerfil, QStringLiteral("gridOcorrencias"), dm->CDS_Ocorrencias);
    addColumns(gridOcorrencias, {{"DATA", "Data", 130}, {"DESCRICAO_OCORRENCIA", "Ocorrência", 200},
                                 {"OBSERVACAO", "Observação", 320}, {"NOME_CONTATO", "Contato", 140},
                                 {"TELEFONE", "Telefone", 110}});
    PageControlPerfil->addTab(gridOcorrencias, QStringLiteral("Ocorrências"));

    PageControlDetalhePerfil = new QTabWidget(split);
    PageControlDetalhePerfil->setObjectName(QStringLiteral("PageControlDetalhePerfil"));
    PageControlDetalhePerfil->addTab(buildUltimas(), QStringLiteral("Últimas Compras"));
    PageControlDetalhePerfil->addTab(buildGraficos(), QStringLiteral("Gráficos (Últimos 12 meses)"));
    split->addWidget(PageControlPerfil);
    split->addWidget(PageControlDetalhePerfil);
    // On resize the upper and lower tab sets share height in a 2 to 3 ratio.
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    v->addWidget(split);

    // the charts load whenever a page changes and theirs is the one shown
    auto charts = [this] { Dialogs::guarded([this] { carregaGraficos(); }); };
    connect(PageControlPerfil, &QTabWidget::currentChanged, this, charts);
    connect(PageControlDetalhePerfil, &QTabWidget::currentChanged, this, charts);
    // PageControlGraficos is created in buildGraficos, so this connection must stay after that
    // call. All three connections share one handler, which returns early unless the chart page is
    // on view.
    connect(PageControlGraficos, &QTabWidget::currentChanged, this, charts);
    resize(1200, 760);
}

TF_TelemarketingPerfilCliente::~TF_TelemarketingPerfilCliente() = default;

// The credit tab has three parts: a column with client-since and credit situation, a two by two
// grid of purchase and delay boxes, and the limit box whose labels mostraLimites fills.
QWidget *TF_TelemarketingPerfilCliente::buildCreditos()
{
    auto *w = new QWidget(this);
    auto *h = new QHBoxLayout(w);
    auto box = [&](QWidget *parent, QLabel *title, const QList<QPair<QString, QLabel *>> &rows) {
        auto *frame = new QFrame(parent);
        frame->setFrameShape(QFrame::StyledPanel);
        auto *bv = new QVBoxLayout(frame);
        bv->setContentsMargins(2, 2, 2, 2);
        // The title is created with the tab as parent and moved into its frame here.
        title->setParent(frame);
        bv->addWidget(title);
        auto *f = new QFormLayout;
        for (const auto &r : rows)
            f->addRow(r.first, r.second);
        bv->addLayout(f);
        bv->addStretch(1);
        return frame;
    };
    auto credit = [&](const char *field) {
        // Each credit label is named cred_ plus its field and tagged with creditField, which
        // mostraDados uses to fill it from CDS_DadosCredito.
        auto *l = valueLabel(w, QLatin1String("cred_") + QLatin1String(field));
        l->setProperty("creditField", QLatin1String(field));
        return l;
    };
    auto *col1 = new QVBoxLayout;
    auto *desde = new QHBoxLayout;
    desde->addWidget(new QLabel(QStringLiteral("Cliente desde"), w));
    desde->addWidget(credit("DATA_CADASTRO"));
    col1->addLayout(desde);
    col1->addWidget(box(w, blockTitle(QStringLiteral("Situação de Crédito"), titleStrong(), Qt::white, w),
                        {{QStringLiteral("Situação"), credit("SITUACAO_CLIENTE")},
                         {QStringLiteral("Vencido"), credit("VENCIDO")},
                         {QStringLiteral("A vencer"), credit("A_VENCER")},
                         {QStringLiteral("Vincendo"), credit("VINCENDO")}}));
    h->addLayout(col1);
    auto *mid = new QGridLayout;
    auto small = [&](int r, int c, const QString &title, const QList<QPair<QString, QLabel *>> &rows) {
        // Boxes are placed by row and column: Maior Compra at 0,0, Última Compra at 0,1, Maior
        // Acúmulo at 1,0 and Média Atraso at 1,1.
        mid->addWidget(box(w, blockTitle(title, titleLight(), Qt::darkGray, w), rows), r, c);
    };
    small(0, 0, QStringLiteral("Maior Compra"),
          {{QStringLiteral("Data"), credit("DATA_MAIOR_COMPRA")}, {QStringLiteral("Valor"), credit("MAIOR_COMPRA")}});
    small(0, 1, QStringLiteral("Última Compra"),
          {{QStringLiteral("Data"), credit("DATA_ULTIMA_COMPRA")}, {QStringLiteral("Valor"), credit("ULTIMA_COMPRA")}});
    small(1, 0, QStringLiteral("Maior Acúmulo"),
          {{QStringLiteral("Data"), credit("DATA_MAIOR_ACUMULO")}, {QStringLiteral("Valor"), credit("MAIOR_ACUMULO")}});
    small(1, 1, QStringLiteral("Média Atraso"), {{QStringLiteral("Dias"), credit("MEDIA_DIAS_ATRASO")}});
    h->addLayout(mid);
    // These six labels are members rather than tagged labels because mostraLimites fills them from
    // a data set chosen at load time.
    lblLimiteCredito = valueLabel(w, QStringLiteral("lblLimiteCredito"));
    lblLimitePedido = valueLabel(w, QStringLiteral("lblLimitePedido"));
    lblPedidosPendentes = valueLabel(w, QStringLiteral("lblPedidosPendentes"));
    lblSaldo = valueLabel(w, QStringLiteral("lblSaldo"));
    lblDebito = valueLabel(w, QStringLiteral("lblDebito"), Qt::red);
    lblUltimoBloqueio = valueLabel(w, QStringLiteral("lblUltimoBloqueio"));
    // The caption is only a starting text; mostraLimites replaces it with the profile's
    // tituloLimite.
    pnlDescricaoLimite = blockTitle(QStringLiteral("Limite Crédito - Cliente"), titleStrong(), Qt::white, w);
    pnlDescricaoLimite->setObjectName(QStringLiteral("pnlDescricaoLimite"));
    h->addWidget(box(w, pnlDescricaoLimite,
                     {{QStringLiteral("Limite de Crédito"), lblLimiteCredito},
                      {QStringLiteral("Limite p/ Pedido"), lblLimitePedido},
                      {QStringLiteral("Pedidos a Faturar"), lblPedidosPendentes},
                      {QStringLiteral("Disponível p/ Compra"), lblSaldo},
                      {QStringLiteral("Débito"), lblDebito},
                      {QStringLiteral("Último Bloqueio"), lblUltimoBloqueio}}));
    h->addStretch(1);
    return w;
}

QWidget *TF_TelemarketingPerfilCliente::buildTitulos()
{
    auto *w = new QWidget(this);
    auto *v = new QVBoxLayout(w);
    auto *filtro = new QGroupBox(QStringLiteral("Filtrar"), w);
    auto *fh = new QHBoxLayout(filtro);
    cb_Liquidados = new QCheckBox(QStringLiteral("Liquidados"), filtro);
    cb_Liquidados->setObjectName(QStringLiteral("cb_Liquidados"));
    cb_EmAberto = new QCheckBox(QStringLiteral("Em Aberto"), filtro);
    cb_EmAberto->setObjectName(QStringLiteral("cb_EmAberto"));
    // Em Aberto starts checked and Liquidados unchecked; carrega passes both states to the first
    // load of the titles.
    cb_EmAberto->setChecked(true);
    fh->addWidget(cb_Liquidados);
    fh->addWidget(cb_EmAberto);
    fh->addStretch(1);
    v->addWidget(filtro);
    for (QCheckBox *b : {cb_Liquidados, cb_EmAberto})
        Dialogs::connectGuarded(b, &QCheckBox::clicked, this, [this] { cbFiltroTitulosClick(); });
    gridTitulos = readOnlyGrid(w, QStringLiteral("gridTitulos"), m_profile->dm()->CDS_TitulosReceber);
    DataGrid *g = gridTitulos;
    addColumns(g, {{"TIPO", "Tipo", 40}, {"DATA_EMISSAO", "Emissão", 80}, {"CHAVE", "Chave", 60},
                   {"NUMERO_TITULO", "Número Título", 100}, {"NOTA_SAIDA", "Nota Fiscal", 80},
                   {"DATA_VENCIMENTO", "Vencimento", 80}, {"VALOR", "Valor", 90}, {"DATA_BAIXA", "Data Liquidação", 90},
                   {"VALOR_RECEBIDO", "Valor Recebido", 90}, {"VALOR_ATUALIZADO", "Valor Atualizado", 95},
                   {"CODIGO_ESPECIE", "Esp.", 40}, {"DESCRICAO_BAIXA", "Tipo Baixa", 110},
                   {"DATA_DEVOLUCAO", "Última Devolução", 95}, {"MOTIVO_DEVOLUCAO", "Motivo Devolução", 150}});
    g->setFooterVisible(true);
    // The footer counts title numbers and sums the three money columns with two decimals.
    g->setSummary(g->columnOf(QStringLiteral("NUMERO_TITULO")), SummaryKind::Count);
    for (const char *f : {"VALOR", "VALOR_RECEBIDO", "VALOR_ATUALIZADO"})
        g->setSummary(g->columnOf(QLatin1String(f)), SummaryKind::Sum, QStringLiteral("#,0.00"));
    v->addWidget(g, 1);
    return w;
}

QWidget *TF_TelemarketingPerfilCliente::buildCadastro()
{
    auto *w = new QWidget(this);
    auto *h = new QHBoxLayout(w);
    // With marked set, only the first two rows of the block get red text. i advances only in
    // marked blocks, so in Cadastro CPF/CNPJ and Razão Social are red and the two registrations
    // are not.
    auto block = [&](const QString &title, const QList<std::pair<const char *, const char *>> &rows, bool marked) {
        auto *box = new QFrame(w);
        box->setFrameShape(QFrame::StyledPanel);
        auto *bv = new QVBoxLayout(box);
        bv->setContentsMargins(2, 2, 2, 2);
        bv->addWidget(blockTitle(title, titleStrong(), Qt::white, box));
        auto *f = new QFormLayout;
        int i = 0;
        for (const auto &[caption, field] : rows) {
            // ENDERECO_NUMERO and CIDADE_UF are not read directly; mostraDados composes each from
            // two fields.
            auto *l = valueLabel(box, QStringLiteral("cad_") + QLatin1String(field));
            l->setProperty("clientField", QLatin1String(field));
            l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            l->setMinimumWidth(220);
            if (marked && i++ < 2)
                l->setStyleSheet(QStringLiteral("color: red; background: white; padding: 1px 4px;"));
            f->addRow(QString::fromUtf8(caption), l);
        }
        bv->addLayout(f);
        bv->addStretch(1);
        h->addWidget(box);
    };
    block(QStringLiteral("Cadastro"), {{"CPF/CNPJ", "CPF_CNPJ"}, {"Razão Social", "NOME"},
                                       {"Inscrição Estadual", "RG_INSCRICAO"}, {"Inscrição Municipal", "INSCRICAO_MUNICIPAL"}},
          true);
    block(QStringLiteral("Endereço"), {{"CEP", "CEP"}, {"Endereço / Número", "ENDERECO_NUMERO"}, {"Bairro", "BAIRRO"},
                                       {"Cidade / UF", "CIDADE_UF"}},
          false);
    block(QStringLiteral("Contato"), {{"Telefone", "FONE"}, {"Fax", "FAX"}, {"Celular", "CELULAR"}, {"E-mail", "E_MAIL"}},
          false);
    return w;
}

QWidget *TF_TelemarketingPerfilCliente::buildUltimas()
{
    auto *w = new QWidget(this);
    auto *v = new QVBoxLayout(w);
    auto *bar = new QHBoxLayout;
    auto *filtro = new QGroupBox(QStringLiteral("Descrição Produto"), w);
    auto *fh = new QHBoxLayout(filtro);
    edtDescricao = new QLineEdit(filtro);
    edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
    fh->addWidget(edtDescricao);
    bar->addWidget(filtro, 1);
    btnListarTodas = new QPushButton(QStringLiteral("Listar Todas as Compras"), w);
    btnListarTodas->setObjectName(QStringLiteral("btnListarTodas"));
    btnCancelarPedidos = new QPushButton(QStringLiteral("Cancelar Pedidos"), w);
    btnCancelarPedidos->setObjectName(QStringLiteral("btnCancelarPedidos"));
    bar->addWidget(btnListarTodas, 0, Qt::AlignBottom);
    bar->addWidget(btnCancelarPedidos, 0, Qt::AlignBottom);
    v->addLayout(bar);
    // The filter runs on every text change, including the one that clear() triggers.
    Dialogs::connectGuarded(edtDescricao, &QLineEdit::textChanged, this, [this] { edtDescricaoChange(); });
    Dialogs::connectGuarded(btnListarTodas, &QPushButton::clicked, this, [this] { btnListarTodasClick(); });
    Dialogs::connectGuarded(btnCancelarPedidos, &QPushButton::clicked, this,
            [this] { btnCancelarPedidosClick(); });

    grbUltimasCompras = new QGroupBox(QStringLiteral("10 Últimas Compras"), w);
    grbUltimasCompras->setObjectName(QStringLiteral("grbUltimasCompras"));
    auto *gv = new QVBoxLayout(grbUltimasCompras);
    gridUltimasCompras = readOnlyGrid(grbUltimasCompras, QStringLiteral("gridUltimasCompras"),
                                      m_profile->dm()->CDS_UltimasCompras);
    DataGrid *g = gridUltimasCompras;
    if (Global_Library)
        g->applyStyleSheet(GridStyles::Default2());
    // m_cortesBand is kept so FormShow can show the cuts columns only when the profile reports
    // automatic cutting.
    const int b1 = g->addBand(QString());
    m_cortesBand = g->addBand(QStringLiteral("Cortes"));
    const int b3 = g->addBand(QString());
    addColumns(g, {{"DATA_EMISSAO", "Emissão", 80}, {"DATA_ENTREGA", "Entrega", 80}, {"Pedido", "Pedido", 60},
                   {"CODIGO_PRODUTO", "Cod. Produto", 70}, {"DESCRICAO_PRODUTO", "Descrição", 220},
                   {"QUANTIDADE_EXIBICAO", "Quantidade", 75}, {"PESO_EXIBICAO", "Peso", 75},
                   {"VALOR_UNITARIO", "Unitário", 75}, {"VALOR_TOTAL", "Total", 85},
                   {"QUANTIDADE_ORIGINAL", "Qtde Original", 80}, {"TIPO_UNIDADE_MEDIDA", "Und.", 60}},
               b1);
    addColumns(g, {{"QTDE_CORTE_NULO", "Quantidade", 70}, {"PESO_CORTE_NULO", "Peso", 70}}, m_cortesBand);
    addColumns(g, {{"CONDICAO_PAGAMENTO", "Condição de Pagamento", 140}, {"Situação", "Situação", 150},
                   {"Situação Aprovação", "Situação Aprovação", 110}, {"DESCRICAO_CATEGORIA", "Descrição Categoria", 130},
                   {"SEQUENCIAL_ROMANEIO", "Romaneio", 70}, {"TELEMARKETING", "Telemarketing", 80}},
               b3);
    // TELEMARKETING shows as a check box, with 1 and 0 as its check values.
    g->setCheckColumn(g->columnOf(QStringLiteral("TELEMARKETING")), 1, 0);
    g->setFooterVisible(true);
    g->setSummary(g->columnOf(QStringLiteral("VALOR_TOTAL")), SummaryKind::Sum, QStringLiteral("#,##0.00"));
    g->setSummary(g->columnOf(QStringLiteral("QUANTIDADE_EXIBICAO")), SummaryKind::Sum, QStringLiteral("#,##0"));
    g->setSummary(g->columnOf(QStringLiteral("PESO_EXIBICAO")), SummaryKind::Sum, QStringLiteral("#,###0.000"));
    g->setSummary(g->columnOf(QStringLiteral("QTDE_CORTE_NULO")), SummaryKind::Sum, QStringLiteral("#,##0"), {},
                  QStringLiteral("QTDE_CORTE"));
    g->setSummary(g->columnOf(QStringLiteral("PESO_CORTE_NULO")), SummaryKind::Sum, QStringLiteral("#,###0.000"), {},
                  QStringLiteral("PESO_CORTE"));
    // Selected cells get white text on dark blue. Other cells take a text colour from the row's
    // Situação through corSituacao, and an invalid colour keeps the grid default.
    g->setCellColor([](const GridCell &cell, GridCellStyle &style) {
        if (cell.isSelected()) {
            style.text = Qt::white;
            style.background = QColor(10, 36, 106);
            return;
        }
        const QColor c = ClientProfile::corSituacao(cell.value(QStringLiteral("Situação")).toString());
        if (c.isValid())
            style.text = c;
    });
    gv->addWidget(g);
    v->addWidget(grbUltimasCompras, 1);
    return w;
}

QWidget *TF_TelemarketingPerfilCliente::buildGraficos()
{
    // tabGraficos is kept so carregaGraficos can tell whether the chart page is the one shown.
    tabGraficos = new QWidget(this);
    auto *v = new QVBoxLayout(tabGraficos);
    PageControlGraficos = new QTabWidget(tabGraficos);
    PageControlGraficos->setObjectName(QStringLiteral("PageControlGraficos"));
    const QString titulo = QStringLiteral("Faturamento nos últimos 12 meses");
    // The first two panels share the billing title and vertical bars; the products panel uses
    // horizontal bars, its own title and an extra Produtos text argument.
    pnlGraficoFaturamento = new ClientChartPanel(QStringLiteral("pnlGraficoFaturamento"), titulo,
                                                 ClientChartPanel::Orientation::Vertical);
    pnlGraficoProdutosMes = new ClientChartPanel(QStringLiteral("pnlGraficoProdutosMes"), titulo,
                                                 ClientChartPanel::Orientation::Vertical);
    pnlGraficoProdutosMaisVendidos = new ClientChartPanel(
        QStringLiteral("pnlGraficoProdutosMaisVendidos"),
        QStringLiteral("Produtos mais vendidos para o cliente nos últimos 12 meses em KG"),
        ClientChartPanel::Orientation::Horizontal, QStringLiteral("Produtos"));
    PageControlGraficos->addTab(pnlGraficoFaturamento, QStringLiteral("Faturamento / Mês (R$)"));
    PageControlGraficos->addTab(pnlGraficoProdutosMes, QStringLiteral("Faturamento / Mês (KG)"));
    PageControlGraficos->addTab(pnlGraficoProdutosMaisVendidos, QStringLiteral("Produtos mais vendidos"));
    v->addWidget(PageControlGraficos);
    return tabGraficos;
}

void TF_TelemarketingPerfilCliente::carregaTelemarketingPerfilCliente(double codigoCliente, int quantidade,
                                                                      double codigoEmpresa, const QString &cnpj,
                                                                      const QString &cnpjMatriz)
{
    // Loads first and only then runs the form modally, so the call returns after the window
    // closes.
    carrega(codigoCliente, quantidade, codigoEmpresa, cnpj, cnpjMatriz);
    Dialogs::execModal(this);
}

void TF_TelemarketingPerfilCliente::carrega(double codigoCliente, int quantidade, double codigoEmpresa,
                                            const QString &cnpj, const QString &cnpjMatriz)
{
    // The window takes the full available width of its screen and keeps its height; without a
    // screen the size stays as it is.
    if (QScreen *s = screen())
        resize(s->availableGeometry().width(), height());
    // The title filter boxes are read here, so the first title list follows their current state.
    m_profile->carrega(codigoCliente, quantidade, codigoEmpresa, cnpj, cnpjMatriz, cb_Liquidados->isChecked(),
                       cb_EmAberto->isChecked());
    // Both fillers read the data sets the load just opened, so they must run after it.
    mostraLimites();
    mostraDados();
    DataSet *c = m_profile->dm()->CDS_Cliente;
    // The caption is code and name, e.g. 123 - NAME, or only 123 when the client set is closed or
    // empty. The code is cut to an integer, so 123.0 prints as 123.
    lblCliente->setText(c->isActive() && !c->isEmpty()
                            ? QStringLiteral("%1 - %2").arg(QString::number(qint64(codigoCliente)),
                                                            c->value(QStringLiteral("NOME")).toString())
                            : QString::number(qint64(codigoCliente)));
}

void TF_TelemarketingPerfilCliente::mostraLimites()
{
    TDMTelemarketing *dm = m_profile->dm();
    // rede() picks the network's financial data set instead of the client's.
    DataSet *ds = m_profile->rede() ? dm->CDS_FinanceiroRede : dm->CDS_Financeiro;
    pnlDescricaoLimite->setText(m_profile->tituloLimite());
    lblLimiteCredito->setText(fieldText(ds, QStringLiteral("LIMITE_CREDITO")));
    lblLimitePedido->setText(fieldText(ds, QStringLiteral("LIMITE_PEDIDO")));
    lblPedidosPendentes->setText(fieldText(ds, QStringLiteral("PEDIDOS_PENDENTES")));
    lblSaldo->setText(fieldText(ds, QStringLiteral("SALDO")));
    lblDebito->setText(fieldText(ds, QStringLiteral("LIMITE_DEBITO")));
    lblUltimoBloqueio->setText(fieldText(ds, QStringLiteral("ULTIMO_BLOQUIEO")));
    // Saldo turns red only when the set has a row with a negative SALDO; a closed or empty set
    // keeps it navy.
    const bool negativo = ds->isActive() && !ds->isEmpty() && ds->value(QStringLiteral("SALDO")).toDouble() < 0;
    lblSaldo->setStyleSheet(QStringLiteral("color: %1; background: white; padding: 1px 4px;")
                                .arg(negativo ? QStringLiteral("red") : QStringLiteral("navy")));
}

void TF_TelemarketingPerfilCliente::mostraDados()
{
    TDMTelemarketing *dm = m_profile->dm();
    DataSet *c = dm->CDS_Cliente;
    const QString mascara = m_profile->mascaraCpfCnpj();
    // Scans every QLabel of the form each time; only labels tagged in buildCadastro have a
    // clientField.
    for (QLabel *l : findChildren<QLabel *>()) {
        const QString f = l->property("clientField").toString();
        if (f.isEmpty())
            continue;
        // The composed fields join two source fields, e.g. ENDERECO and NUMERO as 'Rua A, 10'.
        // CPF_CNPJ is formatted with the profile's mask.
        if (f == QLatin1String("ENDERECO_NUMERO"))
            l->setText(QStringLiteral("%1, %2").arg(fieldText(c, QStringLiteral("ENDERECO")),
                                                    fieldText(c, QStringLiteral("NUMERO"))));
        else if (f == QLatin1String("CIDADE_UF"))
            l->setText(QStringLiteral("%1 / %2").arg(fieldText(c, QStringLiteral("CIDADE")),
                                                     fieldText(c, QStringLiteral("UF"))));
        else if (f == QLatin1String("CPF_CNPJ"))
            l->setText(ClientProfile::aplicaMascara(fieldText(c, f), mascara));
        else
            l->setText(fieldText(c, f));
    }
    DataSet *d = dm->CDS_DadosCredito;
    // A second scan covers the credit labels, filled from CDS_DadosCredito; the two properties are
    // set on different labels, so the scans do not overlap.
    for (QLabel *l : findChildren<QLabel *>()) {
        const QString f = l->property("creditField").toString();
        if (!f.isEmpty())
            l->setText(fieldText(d, f));
    }
}

void TF_TelemarketingPerfilCliente::FormShow()
{
    Dialogs::guarded([this] {
        // m_shown stays false while the pages are reset, so changeEvent does not reset them again
        // during setup.
        m_shown = false;
        m_profile->abreUltimasCompras(m_profile->qtd());
        // The heading says 10 only when qtd() is exactly 10.
        grbUltimasCompras->setTitle(m_profile->qtd() == 10 ? QStringLiteral("10 Últimas Compras")
                                                           : QStringLiteral("Últimas Compras"));
        edtDescricao->clear();
        edtDescricao->setFocus();
        // The cuts band is visible only with automatic cutting.
        gridUltimasCompras->setBandVisible(m_cortesBand, m_profile->corteAutomatico());
        // All three tab sets start on their first page at each show.
        PageControlPerfil->setCurrentIndex(0);
        PageControlDetalhePerfil->setCurrentIndex(0);
        PageControlGraficos->setCurrentIndex(0);
        m_shown = true;
    });
}

// Enter in the filter box moves focus to the purchases grid and returns true; for any other focus
// it returns false.
bool TF_TelemarketingPerfilCliente::enterPressed(QWidget *focus)
{
    if (focus == edtDescricao) {
        gridUltimasCompras->view()->setFocus();
        return true;
    }
    return false;
}

void TF_TelemarketingPerfilCliente::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Esc brings the filter box back; from the filter box it closes the profile
        if (focusWidget() == edtDescricao) {
            close();
            return;
        }
        edtDescricao->setFocus();
        edtDescricao->selectAll();
        return;
    }
    // Other keys go to the base form unchanged.
    TCF_Single_Form7::keyPressEvent(event);
}

void TF_TelemarketingPerfilCliente::changeEvent(QEvent *event)
{
    // The base handling runs first. The reset then needs both an activation into the window and a
    // finished FormShow (m_shown).
    TCF_Single_Form7::changeEvent(event);
    // back to the screen (after a dialog or another window): the lower pages start over
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_shown) {
        PageControlDetalhePerfil->setCurrentIndex(0);
        PageControlGraficos->setCurrentIndex(0);
    }
}

void TF_TelemarketingPerfilCliente::edtDescricaoChange()
{
    // Hands the typed description to the profile as the purchases filter.
    m_profile->aplicaFiltroDescricao(edtDescricao->text());
}

void TF_TelemarketingPerfilCliente::btnListarTodasClick()
{
    // Clearing the edit first fires textChanged, so the empty filter is applied before all
    // purchases are listed.
    edtDescricao->clear();
    m_profile->listarTodasAsCompras();
    // The heading drops the 10 that FormShow may have set.
    grbUltimasCompras->setTitle(QStringLiteral("Últimas Compras"));
}

void TF_TelemarketingPerfilCliente::btnCancelarPedidosClick()
{
    // Declining returns before reload exists, so nothing is read again.
    if (!Dialogs::confirm(QStringLiteral("Deseja cancelar o pedido selecionado ?")))
        return;
    // the list is read again also when the cancellation fails
    struct Reload {
        // The destructor runs at every exit after this point, including unwinding from the dialog.
        // reload is declared before cancelamento, so it is destroyed after it: the list reloads
        // once the dialog is gone, and then the current filter is applied again.
        TF_TelemarketingPerfilCliente *self;
        ~Reload()
        {
            Dialogs::guarded([this] {
                self->m_profile->abreUltimasCompras(self->m_profile->qtd());
                self->m_profile->aplicaFiltroDescricao(self->edtDescricao->text());
            });
        }
    } reload{this};
    DataSet *compras = m_profile->dm()->CDS_UltimasCompras;
    TF_TelemarketingPedidoCancelamento cancelamento(this);
    // The order comes from the current purchase row, or is 0 when the list is closed or empty.
    cancelamento.pedido = compras->isActive() && !compras->isEmpty()
                              ? compras->value(QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble()
                              : 0;
    Dialogs::execModal(&cancelamento);
}

void TF_TelemarketingPerfilCliente::cbFiltroTitulosClick()
{
    m_profile->reabreTitulos(cb_Liquidados->isChecked(), cb_EmAberto->isChecked());
}

void TF_TelemarketingPerfilCliente::carregaGraficos()
{
    // Does nothing unless the lower tabs show the chart page and a client is loaded (code not 0).
    if (PageControlDetalhePerfil->currentWidget() != tabGraficos || m_profile->codigoCliente() == 0)
        return;
    auto *panel = qobject_cast<ClientChartPanel *>(PageControlGraficos->currentWidget());
    if (!panel)
        return;
    // Produtos is the fallback, which covers the products panel; the other two panels map to their
    // charts below.
    ClientProfile::Chart chart = ClientProfile::Chart::Produtos;
    if (panel == pnlGraficoFaturamento)
        chart = ClientProfile::Chart::FaturamentoMes;
    else if (panel == pnlGraficoProdutosMes)
        chart = ClientProfile::Chart::PesoMes;
    // repaint draws the loading state at once, before chartBars runs on the same thread.
    panel->showLoading();
    panel->repaint();
    panel->setBars(m_profile->chartBars(chart));
}
