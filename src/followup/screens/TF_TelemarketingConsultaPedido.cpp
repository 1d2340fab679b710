/*
 * Builds the read-only order detail window: header labels, a client credit group and eight tabs,
 * all over the data sets of an OrderQuery the window owns. abre opens the order header. FormShow
 * then, if that header is active, calls prepara for a View and hands it to mostra. mostra copies
 * field texts into the labels and uses the View's flags to show or hide panels, tabs and
 * distribution columns. Several labels are found again in mostra by object name through findChild,
 * so the names given in the build methods and those used in mostra must match. The item grid's
 * colour callback reads m_view whenever it paints.
 */
#include "followup/screens/TF_TelemarketingConsultaPedido.h"

#include "controls/DataGrid.h"
#include "controls/dialogs.h"
#include "controls/gridstyle.h"
#include "dataset/dataset.h"
#include "frame/format.h"
#include "frame/session.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Every value label is framed, at least 150 wide and selectable with the mouse. Its object name is
// what mostra later looks it up by.
QLabel *valueLabel(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(150);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// Returns an empty string when the set is closed, empty or lacks the field. Otherwise it returns
// the field's displayText, which uses any display format set on the field.
QString text(DataSet *ds, const char *field)
{
    if (!ds->isActive() || ds->isEmpty())
        return {};
    Field *f = ds->findField(QLatin1String(field));
    return f ? f->displayText() : QString();
}

// Joins code and name as "code - name" and returns empty only when both are empty. A code "12"
// with no name gives "12 - ".
QString pair(DataSet *ds, const char *code, const char *name)
{
    const QString c = text(ds, code), n = text(ds, name);
    if (c.isEmpty() && n.isEmpty())
        return {};
    return c + QStringLiteral(" - ") + n;
}

QPlainTextEdit *memo(QWidget *parent, const QString &name)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setReadOnly(true);
    return m;
}

} // namespace

// m_query is created in the initialiser list because the build methods bind their grids to its
// data sets.
TF_TelemarketingConsultaPedido::TF_TelemarketingConsultaPedido(QWidget *parent)
    : TCF_Single_Form7(parent), m_query(new OrderQuery(this))
{
    setObjectName(QStringLiteral("F_TelemarketingConsultaPedido"));
    setWindowTitle(QStringLiteral("Detalhe Pedido"));
    auto *v = new QVBoxLayout(ClientArea);
    v->addWidget(buildHeader());
    // PageControl has to exist before the build methods run, since each of them parents its page
    // to it.
    PageControl = new QTabWidget(ClientArea);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    tabProdutos = buildProdutos();
    tabDescontos = buildDescontos();
    tabEntrega = buildEntrega();
    tabFretes = buildFretes();
    tabObservacoes = buildObservacoes();
    // The export tab's only label is lblPorto, filled by name in mostra.
    tabExportacao = new QWidget(PageControl);
    {
        auto *f = new QFormLayout(tabExportacao);
        f->addRow(QStringLiteral("Porto Origem"), valueLabel(tabExportacao, QStringLiteral("lblPorto")));
    }
    tabRemessa = new QWidget(PageControl);
    {
        auto *f = new QFormLayout(tabRemessa);
        f->addRow(QStringLiteral("Cliente Nota Remessa"), valueLabel(tabRemessa, QStringLiteral("lblClienteRemessa")));
        memoRemessa = memo(tabRemessa, QStringLiteral("memoRemessa"));
        f->addRow(QStringLiteral("Observação Dados Adic. Nota Remessa"), memoRemessa);
    }
    tabDistribuicao = buildDistribuicao();
    // setTabListed finds a tab by its widget rather than its index, so changing this order does
    // not break hiding.
    PageControl->addTab(tabProdutos, QStringLiteral("&Produtos"));
    PageControl->addTab(tabDescontos, QStringLiteral("&Descontos"));
    PageControl->addTab(tabEntrega, QStringLiteral("&Entrega"));
    PageControl->addTab(tabFretes, QStringLiteral("&Fretes"));
    PageControl->addTab(tabObservacoes, QStringLiteral("&Observações"));
    PageControl->addTab(tabExportacao, QStringLiteral("E&xportação"));
    PageControl->addTab(tabRemessa, QStringLiteral("Remessa por Conta e Ordem"));
    PageControl->addTab(tabDistribuicao, QStringLiteral("Distribuição Rede"));
    v->addWidget(PageControl, 1);
    // Each time the notes tab becomes current, its inner tab widget goes back to its first page
    // (Faturamento) and takes the focus.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] {
        PageControl->setFocus();
        if (PageControl->currentWidget() == tabObservacoes)
            if (auto *inner = tabObservacoes->findChild<QTabWidget *>()) {
                inner->setCurrentIndex(0);
                inner->setFocus(); // the control after the page control
            }
    });
    resize(1100, 760);
}

TF_TelemarketingConsultaPedido::~TF_TelemarketingConsultaPedido() = default;

QWidget *TF_TelemarketingConsultaPedido::buildHeader()
{
    auto *w = new QWidget(ClientArea);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    auto *g = new QGridLayout;
    int row = 0;
    // A pair given col 2 goes into grid columns 4 and 5, leaving column 2 for the situation box on
    // the first row.
    auto add = [&](const QString &caption, QLabel *&label, const QString &name, int col = 0) {
        label = valueLabel(w, name);
        g->addWidget(new QLabel(caption, w), row, col * 2);
        g->addWidget(label, row, col * 2 + 1);
    };
    add(QStringLiteral("Pedido"), lblPedido, QStringLiteral("lblPedido"));
    lblSituacao = new QLabel(w);
    lblSituacao->setObjectName(QStringLiteral("lblSituacao"));
    lblSituacao->setAlignment(Qt::AlignCenter);
    lblSituacao->setMinimumWidth(120);
    // Without autoFillBackground, the Window colour that mostra puts in the palette would not be
    // painted.
    lblSituacao->setAutoFillBackground(true);
    g->addWidget(lblSituacao, row, 2);
    add(QStringLiteral("Empresa"), lblEmpresa, QStringLiteral("lblEmpresa"), 2);
    ++row;
    add(QStringLiteral("Data"), lblData, QStringLiteral("lblData"));
    add(QStringLiteral("Região de Venda"), lblRegiao, QStringLiteral("lblRegiao"), 2);
    ++row;
    add(QStringLiteral("Criação"), lblCriacao, QStringLiteral("lblCriacao"));
    add(QStringLiteral("Data de Entrega"), lblEntrega, QStringLiteral("lblEntrega"), 2);
    ++row;
    add(QStringLiteral("Categoria"), lblCategoria, QStringLiteral("lblCategoria"));
    add(QStringLiteral("Tabela Preço"), lblTabela, QStringLiteral("lblTabela"), 2);
    ++row;
    add(QStringLiteral("Condição Pagamento"), lblCondicao, QStringLiteral("lblCondicao"));
    add(QStringLiteral("Espécie Cobrança"), lblEspecie, QStringLiteral("lblEspecie"), 2);
    ++row;
    add(QStringLiteral("Cliente"), lblCliente, QStringLiteral("lblCliente"));
    add(QStringLiteral("Agente"), lblAgente, QStringLiteral("lblAgente"), 2);
    ++row;
    // Each panel holds a caption and its value, so setVisible on the panel in mostra hides both
    // together.
    auto panel = [&](QWidget *&p, const QString &caption, QLabel *&label, const QString &name) {
        p = new QWidget(w);
        auto *pl = new QHBoxLayout(p);
        pl->setContentsMargins(0, 0, 0, 0);
        pl->addWidget(new QLabel(caption, p));
        label = valueLabel(p, name);
        pl->addWidget(label, 1);
    };
    panel(pnlSecao, QStringLiteral("Seção"), lblSecao, QStringLiteral("lblSecao"));
    panel(pnlDevolucao, QStringLiteral("Chave Nota Devolução"), lblDevolucao, QStringLiteral("lblDevolucao"));
    panel(pnlEquipe, QStringLiteral("Equipe de Venda"), lblEquipe, QStringLiteral("lblEquipe"));
    panel(pnlSituacaoPagamento, QStringLiteral("Situação Pagamento"), lblSituacaoPagamento,
          QStringLiteral("lblSituacaoPagamento"));
    g->addWidget(pnlSecao, row, 0, 1, 2);
    g->addWidget(pnlDevolucao, row, 2, 1, 2);
    ++row;
    g->addWidget(pnlEquipe, row, 0, 1, 2);
    g->addWidget(pnlSituacaoPagamento, row, 2, 1, 2);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    h->addLayout(g, 3);

    grpSituacaoCliente = new QGroupBox(QStringLiteral("Situação do Cliente "), w);
    auto *c = new QGridLayout(grpSituacaoCliente);
    c->addWidget(new QLabel(QStringLiteral("Cliente"), grpSituacaoCliente), 0, 1);
    c->addWidget(new QLabel(QStringLiteral("Rede"), grpSituacaoCliente), 0, 2);
    struct Line {
        QString caption, cliente, rede;
        bool red;
    };
    // Each line names the field for the client column and the network column. Only the order limit
    // uses a different network field, and the red flag marks Débito and Pedidos Pendentes.
    const QList<Line> lines{
        {QStringLiteral("Limite Crédito"), QStringLiteral("VALOR_CREDITO_TOTAL"), QStringLiteral("VALOR_CREDITO_TOTAL"), false},
        {QStringLiteral("Débito"), QStringLiteral("VALOR_DEBITO_FINANCEIRO"), QStringLiteral("VALOR_DEBITO_FINANCEIRO"), true},
        {QStringLiteral("Saldo"), QStringLiteral("VALOR_DISPONIVEL_EXIBICAO"), QStringLiteral("VALOR_DISPONIVEL_EXIBICAO"), false},
        {QStringLiteral("Limite p/ Pedido"), QStringLiteral("VALOR_LIMITE_PEDIDO"), QStringLiteral("VALOR_LIMITE_PEDIDO_REDE"), false},
        {QStringLiteral("Pedidos Pendentes"), QStringLiteral("VALOR_DEBITO_PED_EXIBICAO"), QStringLiteral("VALOR_DEBITO_PED_EXIBICAO"), true},
        {QStringLiteral("Tolerância Categ."), QStringLiteral("VALOR_TOLERANCIA_CTG"), QStringLiteral("VALOR_TOLERANCIA_CTG"), false},
    };
    int r = 1;
    for (const Line &l : lines) {
        auto *caption = new QLabel(l.caption, grpSituacaoCliente);
        // The limit caption is kept so mostra can replace its text with limiteCaption.
        if (l.cliente == QLatin1String("VALOR_LIMITE_PEDIDO"))
            lblLimite = caption;
        c->addWidget(caption, r, 0);
        for (int col = 0; col < 2; ++col) {
            const QString field = col == 0 ? l.cliente : l.rede;
            auto *value = valueLabel(grpSituacaoCliente, QStringLiteral("%1_%2").arg(col == 0 ? QStringLiteral("cliente") : QStringLiteral("rede"), field));
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (l.red)
                value->setStyleSheet(QStringLiteral("color: red;"));
            c->addWidget(value, r, col + 1);
            // The key is "C:" or "R:" followed by the field name. mostra takes the prefix to tell
            // the column and drops the first two characters to get the field.
            credito.insert((col == 0 ? QStringLiteral("C:") : QStringLiteral("R:")) + field, value);
        }
        ++r;
    }
    lblSituacaoCliente = valueLabel(grpSituacaoCliente, QStringLiteral("lblSituacaoCliente"));
    lblVencimentos = valueLabel(grpSituacaoCliente, QStringLiteral("lblVencimentos"));
    c->addWidget(new QLabel(QStringLiteral("Situação Cliente"), grpSituacaoCliente), r, 0);
    // The post-increment moves to the next row only after the label is placed.
    c->addWidget(lblSituacaoCliente, r++, 1, 1, 2);
    c->addWidget(new QLabel(QStringLiteral("Vencimentos"), grpSituacaoCliente), r, 0);
    c->addWidget(lblVencimentos, r++, 1, 1, 2);
    h->addWidget(grpSituacaoCliente, 2);
    return w;
}

QWidget *TF_TelemarketingConsultaPedido::buildProdutos()
{
    auto *w = new QWidget(PageControl);
    auto *v = new QVBoxLayout(w);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Previsão de Embarque"), w));
    lblEmbarque = valueLabel(w, QStringLiteral("lblEmbarque"));
    top->addWidget(lblEmbarque);
    ckbDistribuicaoRede = new QCheckBox(QStringLiteral("Distribuição Rede"), w);
    ckbDistribuicaoRede->setObjectName(QStringLiteral("ckbDistribuicaoRede"));
    // The check box is disabled because it only displays the order's value.
    ckbDistribuicaoRede->setEnabled(false);
    top->addWidget(ckbDistribuicaoRede);
    grpMix = new QGroupBox(QStringLiteral("Quantidade Negociada Por Pedido (Mix de Produtos)"), w);
    auto *gm = new QHBoxLayout(grpMix);
    gm->addWidget(new QLabel(QStringLiteral("Quantidade Prevista"), grpMix));
    lblPrevista = valueLabel(grpMix, QStringLiteral("lblPrevista"));
    gm->addWidget(lblPrevista);
    gm->addWidget(new QLabel(QStringLiteral("Restante"), grpMix));
    lblRestante = valueLabel(grpMix, QStringLiteral("lblRestante"));
    gm->addWidget(lblRestante);
    top->addWidget(grpMix);
    top->addStretch(1);
    v->addLayout(top);
    gridItens = new DataGrid(w);
    gridItens->setObjectName(QStringLiteral("gridItens"));
    DataGrid *g = gridItens;
    g->setDataSet(m_query->Q_Item_Pedido);
    g->addColumn(QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("Produto"), 60);
    g->addColumn(QStringLiteral("NOME"), QStringLiteral("Descrição"), 240);
    g->addColumn(QStringLiteral("DATA_VALIDADE"), QStringLiteral("Validade"), 75);
    // These column indexes are kept for the footer summaries and for hiding columns below.
    const int qtde = g->addColumn(QStringLiteral("QUANTIDADE_ITEM"), QStringLiteral("Quantidade"), 75);
    const int fator = g->addColumn(QStringLiteral("QUANTIDADE_ITEM_FATOR"), QStringLiteral("Nº Itens"), 60);
    const int peso = g->addColumn(QStringLiteral("PESO_ITEM"), QStringLiteral("Peso"), 75);
    g->addColumn(QStringLiteral("TIPO_UNIDADE_MEDIDA"), QStringLiteral("Und"), 35);
    g->addColumn(QStringLiteral("VALOR_UNITARIO"), QStringLiteral("Unitário"), 80);
    const int minimo = g->addColumn(QStringLiteral("PRECO_MINIMO"), QStringLiteral("Preço Mínimo"), 80);
    const int total = g->addColumn(QStringLiteral("VALOR_TOTAL"), QStringLiteral("Total"), 90);
    const int original = g->addColumn(QStringLiteral("QUANTIDADE_ORIGINAL"), QStringLiteral("Qtde Original"), 75);
    g->addColumn(QStringLiteral("QUANTIDADE_EXPEDIDO"), QStringLiteral("Unidade"), 70);
    g->column(fator).hint = QStringLiteral("Base de calculo para variação de preços por unidade vendida");
    g->updateColumns();
    // The factor and minimum price columns start hidden.
    g->setColumnVisible(fator, false);
    g->setColumnVisible(minimo, false);
    g->setFooterVisible(true);
    g->setSummary(peso, SummaryKind::Sum, QStringLiteral("###,###0.000"));
    g->setSummary(total, SummaryKind::Sum, QStringLiteral("#,###,###,##0.00"));
    g->setSummary(qtde, SummaryKind::Sum, QStringLiteral("###,###0"));
    g->setSummary(original, SummaryKind::Sum, QStringLiteral("###,###0.000"));
    g->setSummary(fator, SummaryKind::Sum, QStringLiteral("###,###0"));
    // The shared grid style is applied only when Global_Library is set.
    if (Global_Library)
        g->applyStyleSheet(GridStyles::Default());
    // Selected cells are white on dark blue. Any other cell takes its text colour from corItem,
    // using the row's ROTULO, QUANTIDADE and QUANTIDADE_CORTE.
    g->setCellColor([this](const GridCell &cell, GridCellStyle &style) {
        if (cell.isSelected()) {
            style.text = Qt::white;
            style.background = QColor(10, 36, 106); // 0x6A240A
        } else {
            style.text = OrderQuery::corItem(cell.value(QStringLiteral("ROTULO")).toString(),
                                             cell.value(QStringLiteral("QUANTIDADE")).toDouble(),
                                             cell.value(QStringLiteral("QUANTIDADE_CORTE")).toDouble());
        }
        // Only the unit price and minimum price cells go through the minimum test. Every other
        // cell keeps its row colour.
        const QString f = cell.field();
        if (f != QLatin1String("VALOR_UNITARIO") && f != QLatin1String("PRECO_MINIMO"))
            return;
        DataSet *itens = m_query->Q_Item_Pedido;
        // The unit price is put through the field's display format so that abaixoMinimo compares
        // the text shown against the minimum text.
        const QString unitario = itens->fieldByName(QStringLiteral("VALOR_UNITARIO"))
                                     ->displayText(cell.value(QStringLiteral("VALOR_UNITARIO")));
        // The permission comes from m_view, which is set in FormShow. A cell that fails the test
        // turns red and reveals the message.
        if (OrderQuery::abaixoMinimo(cell.value(QStringLiteral("ID_CAMPANHA_FIFO")).toDouble(), m_view.permiteLiberarPreco,
                                     unitario, cell.value(QStringLiteral("PRECO_MINIMO")).toString())) {
            style.text = Qt::red;
            // Only mostra hides the message again, when the header's VARIACAO_UNIDADE_VENDIDA is
            // above zero.
            lblMensagemPreco->show(); // stays shown
        }
    });
    v->addWidget(g, 1);
    lblMensagemPreco = new QLabel(QStringLiteral("* Preço unitário venda menor que o preço mínimo permitido"), w);
    lblMensagemPreco->setObjectName(QStringLiteral("lblMensagemPreco"));
    lblMensagemPreco->setStyleSheet(QStringLiteral("color: red;"));
    // Starts hidden; only the paint callback reveals it.
    lblMensagemPreco->hide();
    v->addWidget(lblMensagemPreco);
    return w;
}

QWidget *TF_TelemarketingConsultaPedido::buildDescontos()
{
    auto *w = new QWidget(PageControl);
    auto *v = new QVBoxLayout(w);
    // Returns the whole line's panel so mostra can hide the line. The value label inside is found
    // later by name.
    auto line = [&](const QString &caption, const QString &name) {
        auto *p = new QWidget(w);
        auto *h = new QHBoxLayout(p);
        h->setContentsMargins(0, 0, 0, 0);
        auto *l = new QLabel(caption, p);
        l->setMinimumWidth(140);
        h->addWidget(l);
        h->addWidget(valueLabel(p, name));
        h->addWidget(new QLabel(QStringLiteral("%"), p));
        h->addStretch(1);
        v->addWidget(p);
        return p;
    };
    pnlPromocional = line(QStringLiteral("Desconto Promocional"), QStringLiteral("lblDescontoPromocional"));
    pnlEspecial = line(QStringLiteral("Desconto Especial"), QStringLiteral("lblDescontoEspecial"));
    pnlFinanceiro = line(QStringLiteral("Desconto Financeiro"), QStringLiteral("lblDescontoFinanceiro"));
    // The Suframa note stays hidden until the discount rules of the View ask for it.
    lblSuframa = new QLabel(QStringLiteral("* Desconto referênte ao Suframa"), w);
    lblSuframa->setStyleSheet(QStringLiteral("color: navy;"));
    lblSuframa->hide();
    v->addWidget(lblSuframa);
    v->addStretch(1);
    return w;
}

QWidget *TF_TelemarketingConsultaPedido::buildEntrega()
{
    auto *w = new QWidget(PageControl);
    auto *v = new QVBoxLayout(w);
    auto *f = new QFormLayout;
    f->addRow(QStringLiteral("Ordem"), valueLabel(w, QStringLiteral("lblOrdem")));
    f->addRow(QStringLiteral("Pedido Cliente"), valueLabel(w, QStringLiteral("lblPedidoCliente")));
    f->addRow(QStringLiteral("Filial Cliente"), valueLabel(w, QStringLiteral("lblFilialCliente")));
    // The reserved invoice number and series sit in one panel, so they are shown or hidden
    // together.
    pnlReservado = new QWidget(w);
    auto *pr = new QHBoxLayout(pnlReservado);
    pr->setContentsMargins(0, 0, 0, 0);
    pr->addWidget(new QLabel(QStringLiteral("Número Nota  Fiscal"), pnlReservado));
    pr->addWidget(valueLabel(pnlReservado, QStringLiteral("lblNumeroReservado")));
    pr->addWidget(new QLabel(QStringLiteral("Série"), pnlReservado));
    pr->addWidget(valueLabel(pnlReservado, QStringLiteral("lblSerieReservado")));
    f->addRow(pnlReservado);
    v->addLayout(f);
    auto *inner = new QTabWidget(w);
    inner->setObjectName(QStringLiteral("PageControlEntrega"));
    auto *local = new QWidget(inner);
    auto *lv = new QVBoxLayout(local);
    // These labels carry the field names of Q_LocalEntrega, so mostra fills each one from the
    // field of the same name.
    for (const char *name : {"ENDERECO_CLIENTE", "BAIRRO_CLIENTE", "CIDADE_CLIENTE", "CEP_CLIENTE", "UF_CLIENTE"})
        lv->addWidget(valueLabel(local, QLatin1String(name)));
    auto *checks = new QHBoxLayout;
    // Both check boxes are display-only, and mostra checks exactly one of them.
    ckbEnderecoPrincipal = new QCheckBox(QStringLiteral("Endereço Principal"), local);
    ckbOutro = new QCheckBox(QStringLiteral("Outro"), local);
    ckbEnderecoPrincipal->setEnabled(false);
    ckbOutro->setEnabled(false);
    checks->addWidget(ckbEnderecoPrincipal);
    checks->addWidget(ckbOutro);
    checks->addWidget(valueLabel(local, QStringLiteral("lblLocalEntrega")), 1);
    lv->addLayout(checks);
    // These four labels are filled from View strings rather than from fields.
    lblBairro = valueLabel(local, QStringLiteral("lblBairro"));
    lblCidade = valueLabel(local, QStringLiteral("lblCidade"));
    lblCep = valueLabel(local, QStringLiteral("lblCep"));
    lblUf = valueLabel(local, QStringLiteral("lblUf"));
    auto *place = new QHBoxLayout;
    for (QLabel *l : {lblBairro, lblCidade, lblCep, lblUf})
        place->addWidget(l);
    lv->addLayout(place);
    lv->addStretch(1);
    tabHistoricoReentrega = new QWidget(inner);
    auto *hv = new QVBoxLayout(tabHistoricoReentrega);
    gridReentrega = new DataGrid(tabHistoricoReentrega);
    gridReentrega->setObjectName(QStringLiteral("gridReentrega"));
    gridReentrega->setDataSet(m_query->Q_HistoricoReentrega);
    gridReentrega->addColumn(QStringLiteral("ROMANEIO"), QStringLiteral("Romaneio"), 70);
    gridReentrega->addColumn(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV"), QStringLiteral("Boletim Ocorrência"), 90);
    gridReentrega->addColumn(QStringLiteral("MOTIVO_OCORRENCIA"), QStringLiteral("Motivo"), 180);
    gridReentrega->addColumn(QStringLiteral("OBSERVACAO"), QStringLiteral("Observação"), 220);
    gridReentrega->addColumn(QStringLiteral("USUARIO"), QStringLiteral("Usuário"), 90);
    gridReentrega->addColumn(QStringLiteral("DATA"), QStringLiteral("Data"), 110);
    hv->addWidget(gridReentrega);
    // Local must stay at index 0 and the history at index 1, because mostra selects and hides
    // these tabs by index.
    inner->addTab(local, QStringLiteral("Local"));
    inner->addTab(tabHistoricoReentrega, QStringLiteral("Histórico Reentrega"));
    v->addWidget(inner, 1);
    return w;
}

QWidget *TF_TelemarketingConsultaPedido::buildFretes()
{
    auto *w = new QWidget(PageControl);
    auto *f = new QFormLayout(w);
    lblValorFrete = valueLabel(w, QStringLiteral("lblValorFrete"));
    lblModalidade = valueLabel(w, QStringLiteral("lblModalidade"));
    // The check box only displays COBRAR_FRETE_VENDA, so it is disabled.
    ckbCobrarFrete = new QCheckBox(QStringLiteral("Cobrar Frete do Cliente"), w);
    ckbCobrarFrete->setEnabled(false);
    f->addRow(QStringLiteral("Valor do Frete "), lblValorFrete);
    f->addRow(QStringLiteral("Modalidade Frete"), lblModalidade);
    f->addRow(ckbCobrarFrete);
    return w;
}

QWidget *TF_TelemarketingConsultaPedido::buildObservacoes()
{
    auto *w = new QWidget(PageControl);
    auto *v = new QVBoxLayout(w);
    // This inner tab widget is the one the constructor's tab handler finds with findChild and
    // resets to its first page.
    auto *inner = new QTabWidget(w);
    memoFaturamento = memo(inner, QStringLiteral("memoFaturamento"));
    memoExpedicao = memo(inner, QStringLiteral("memoExpedicao"));
    memoCorpo = memo(inner, QStringLiteral("memoCorpo"));
    memoFrete = memo(inner, QStringLiteral("memoFrete"));
    memoPedido = memo(inner, QStringLiteral("memoPedido"));
    inner->addTab(memoFaturamento, QStringLiteral("F&aturamento"));
    inner->addTab(memoExpedicao, QStringLiteral("E&xpedição"));
    inner->addTab(memoCorpo, QStringLiteral("&Corpo da Nota"));
    inner->addTab(memoFrete, QStringLiteral("F&rete"));
    inner->addTab(memoPedido, QStringLiteral("Ped&ido"));
    v->addWidget(inner);
    return w;
}

QWidget *TF_TelemarketingConsultaPedido::buildDistribuicao()
{
    auto *w = new QWidget(PageControl);
    auto *v = new QVBoxLayout(w);
    gridDistribuicao = new DataGrid(w);
    gridDistribuicao->setObjectName(QStringLiteral("gridDistribuicao"));
    DataGrid *g = gridDistribuicao;
    g->setDataSet(m_query->Q_ItemDistribuicaoRede);
    // The unnamed band holds the item columns. The "Distribuição" band holds the store slots, and
    // both handles are kept for mostra.
    m_bandItem = g->addBand(QString());
    m_bandSlots = g->addBand(QStringLiteral("Distribuição"));
    g->addColumn(QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("Produto"), 60, m_bandItem);
    g->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 200, m_bandItem);
    g->addColumn(QStringLiteral("QUANTIDADE_ITEM"), QStringLiteral("Qtde"), 60, m_bandItem);
    g->addColumn(QStringLiteral("PESO_ITEM"), QStringLiteral("Peso"), 70, m_bandItem);
    g->addColumn(QStringLiteral("TIPO_UNIDADE_MEDIDA"), QStringLiteral("Und."), 40, m_bandItem);
    g->addColumn(QStringLiteral("TOTAL_DISTRIBUIDO"), QStringLiteral("Total   Distribuido"), 80, m_bandItem);
    // Creates the 50 slot columns, QUANTIDADE_1 to QUANTIDADE_50, all hidden. mostra shows only
    // the slots the stores occupy.
    for (int i = 1; i <= 50; ++i) {
        const int c = g->addColumn(QStringLiteral("QUANTIDADE_%1").arg(i), QString::number(i), 80, m_bandSlots);
        g->setColumnVisible(c, false);
    }
    g->setFixedFirstBand(true);
    v->addWidget(g);
    return w;
}

void TF_TelemarketingConsultaPedido::setTabListed(QWidget *tab, bool listed)
{
    // Hides a tab rather than removing it, so its widget and index stay in place.
    PageControl->setTabVisible(PageControl->indexOf(tab), listed);
}

void TF_TelemarketingConsultaPedido::abre(double sequencialPedido, double codigoEmpresa)
{
    // Only the header is opened here. Everything else is read in FormShow, so abre has to be
    // called before the window is shown.
    m_query->abreCabecalho(sequencialPedido, codigoEmpresa);
}

void TF_TelemarketingConsultaPedido::FormShow()
{
    Dialogs::guarded([this] {
        // When the header is not open, the window keeps its empty labels.
        if (!m_query->Q_DetalhesPedido->isActive())
            return;
        // The View is stored because the item grid's colour callback reads permiteLiberarPreco
        // from it at paint time.
        m_view = m_query->prepara();
        mostra();
    });
}

void TF_TelemarketingConsultaPedido::mostra()
{
    DataSet *h = m_query->Q_DetalhesPedido;
    const OrderQuery::View &v = m_view;
    lblPedido->setText(text(h, "NUMERO_PEDIDO"));
    lblSituacao->setText(text(h, "SITUACAO_PED"));
    // The box takes the situation colour as its background with white text.
    QPalette p = lblSituacao->palette();
    p.setColor(QPalette::Window, v.situacaoCor);
    p.setColor(QPalette::WindowText, Qt::white);
    lblSituacao->setPalette(p);
    lblEmpresa->setText(text(m_query->Q_Empresas, "RAZAO_SOCIAL"));
    lblData->setText(text(h, "DATA_EMISSAO"));
    lblRegiao->setText(text(h, "REGIAO_VENDA"));
    lblCriacao->setText(text(h, "CRIACAO"));
    lblSecao->setText(pair(h, "ID_SECAO_COMERCIAL", "DESCRICAO_SECAO_COMERCIAL"));
    lblDevolucao->setText(pair(h, "NOTA_DEVOLUCAO", "DESC_ENTRADA_DEV"));
    lblEntrega->setText(text(h, "DATA_ENTREGA"));
    lblCategoria->setText(pair(h, "SEQUENCIAL_CATEGORIA_PEDIDO", "DESCRICAO_CATEGORIA"));
    lblTabela->setText(pair(h, "NUMERO_TABELA", "DESCRICAO_TABELA_PRECO"));
    lblCondicao->setText(pair(h, "CODIGO_CONDICAO_PAGAMENTO", "DESCRICAO_CONDICAO_PAGAMENTO"));
    lblEspecie->setText(pair(h, "ID_ESPECIE_COBRANCA", "DESCRICAO_ESPECIE_COBRANCA"));
    lblCliente->setText(pair(h, "CODIGO_ENTIDADE_CLIENTE", "NOME_CLIENTE"));
    lblAgente->setText(pair(h, "CODIGO_ENTIDADE_REPRESENTANTE", "NOME_FANTASIA_REPRESENTANTE"));
    lblEquipe->setText(pair(h, "CODIGO_EQUIPE_VENDA", "DESCRICAO_EQUIPE_VENDA"));
    lblSituacaoPagamento->setText(text(h, "DESCRICAO_CARTAO_SITUACAO"));
    pnlEquipe->setVisible(v.equipeVisible);
    pnlDevolucao->setVisible(v.devolucaoVisible);
    pnlSecao->setVisible(v.secaoVisible);
    pnlSituacaoPagamento->setVisible(v.situacaoPagamentoVisible);

    // credit: the network's figures or the client's; the client's debit always
    DataSet *c = m_query->Q_Credito_Cliente;
    // The key's prefix picks the column. The debit shows in the client column always and in the
    // network column only when v.rede is set. Every other figure shows only in the column that
    // matches v.rede. With v.rede false, the C: labels show and all R: labels hide. With v.rede
    // true, the R: labels show and only C:VALOR_DEBITO_FINANCEIRO stays among the C: labels.
    for (auto it = credito.begin(); it != credito.end(); ++it) {
        const QString field = it.key().mid(2);
        const bool rede = it.key().startsWith(QLatin1String("R:"));
        it.value()->setText(text(c, field.toLatin1().constData()));
        const bool debito = field == QLatin1String("VALOR_DEBITO_FINANCEIRO");
        it.value()->setVisible(debito ? !rede || v.rede : rede == v.rede);
        // The balance's stylesheet is replaced each time: red when saldoVermelho is set, navy
        // otherwise.
        if (field == QLatin1String("VALOR_DISPONIVEL_EXIBICAO"))
            it.value()->setStyleSheet(v.saldoVermelho ? QStringLiteral("color: red;") : QStringLiteral("color: navy;"));
    }
    lblLimite->setText(v.limiteCaption);
    lblSituacaoCliente->setText(text(c, "DESCRICAO_SITUACAO"));
    lblVencimentos->setText(text(c, "VENCIMENTOS"));

    // products
    lblEmbarque->setText(text(h, "DATA_EMBARQUE"));
    ckbDistribuicaoRede->setChecked(v.distribuicao);
    grpMix->setVisible(v.mixVisible);
    // With an empty header this shows zero in the mix format; otherwise it shows the field's own
    // text.
    lblPrevista->setText(h->isEmpty() ? Fmt::formatFloat(OrderQuery::formatoMix(), 0) : text(h, "QUANTIDADE_PREVISTA"));
    lblRestante->setText(text(h, "RESTANTE_MIX_PRODUTO"));
    // A later paint of a cell below the minimum can show the message again.
    if (!h->isEmpty() && h->value(QStringLiteral("VARIACAO_UNIDADE_VENDIDA")).toDouble() > 0)
        lblMensagemPreco->hide();

    // discounts
    setTabListed(tabDescontos, v.descontos.tabVisible);
    pnlPromocional->setVisible(v.descontos.promocionalVisible);
    pnlFinanceiro->setVisible(v.descontos.financeiroVisible);
    pnlEspecial->setVisible(v.descontos.especialVisible);
    lblSuframa->setVisible(v.descontos.suframaNote);
    // findChild's result is used directly, so these names must match the ones given in
    // buildDescontos.
    findChild<QLabel *>(QStringLiteral("lblDescontoPromocional"))->setText(text(h, "DESCONTO_PROMOCIONAL"));
    findChild<QLabel *>(QStringLiteral("lblDescontoEspecial"))->setText(text(h, "DESCONTO_ESPECIAL"));
    findChild<QLabel *>(QStringLiteral("lblDescontoFinanceiro"))->setText(text(h, "DESCONTO_DUPLICATA"));

    // delivery
    findChild<QLabel *>(QStringLiteral("lblOrdem"))->setText(text(h, "ORDEM_CARREGAMENTO"));
    findChild<QLabel *>(QStringLiteral("lblPedidoCliente"))->setText(text(h, "PEDIDO_CLIENTE"));
    findChild<QLabel *>(QStringLiteral("lblFilialCliente"))->setText(text(h, "OBS_CONT"));
    findChild<QLabel *>(QStringLiteral("lblNumeroReservado"))->setText(text(h, "NUMERO_RESERVADO_NOTA"));
    findChild<QLabel *>(QStringLiteral("lblSerieReservado"))->setText(text(h, "SERIE_RESERVADO_NOTA"));
    pnlReservado->setVisible(v.reservadoVisible);
    DataSet *l = m_query->Q_LocalEntrega;
    // The label and the Q_LocalEntrega field share the same name.
    for (const char *name : {"ENDERECO_CLIENTE", "BAIRRO_CLIENTE", "CIDADE_CLIENTE", "CEP_CLIENTE", "UF_CLIENTE"})
        findChild<QLabel *>(QLatin1String(name))->setText(text(l, name));
    ckbEnderecoPrincipal->setChecked(v.enderecoPrincipal);
    ckbOutro->setChecked(!v.enderecoPrincipal);
    // The other delivery address appears only when the principal address is not used.
    findChild<QLabel *>(QStringLiteral("lblLocalEntrega"))->setText(v.enderecoPrincipal ? QString() : text(l, "ENDERECO_LOCAL_ENTREGA"));
    lblBairro->setText(v.bairro);
    lblCidade->setText(v.cidade);
    lblCep->setText(v.cep);
    lblUf->setText(v.uf);
    // Returns to the Local page and shows the history tab (index 1) as the View says.
    if (auto *inner = tabEntrega->findChild<QTabWidget *>()) {
        inner->setCurrentIndex(0);
        inner->setTabVisible(1, v.historicoVisible);
    }

    // freight
    lblValorFrete->setText(text(h, "VALOR_FRETE"));
    DataSet *m = m_query->Q_ModalidadePadrao;
    // Cleared first so that a failed locate leaves the label empty instead of holding a previous
    // order's text.
    lblModalidade->clear();
    // Looks up the header's CODIGO_MODALIDADE_FRETE in the default modalities to show its
    // description.
    if (!h->isEmpty() && m->isActive() && m->locate(QStringLiteral("CODIGO_MODALIDADE_FRETE"), h->value(QStringLiteral("CODIGO_MODALIDADE_FRETE"))))
        lblModalidade->setText(m->value(QStringLiteral("DESC_MODALIDADE")).toString());
    // Checked only when the value is exactly 1, and never for an empty header.
    ckbCobrarFrete->setChecked(!h->isEmpty() && h->value(QStringLiteral("COBRAR_FRETE_VENDA")).toInt() == 1);

    // notes
    DataSet *o = m_query->Q_Observacoes;
    memoFaturamento->setPlainText(text(o, "OBSERVACAO_NOTA"));
    memoExpedicao->setPlainText(text(o, "OBSERVACAO"));
    memoCorpo->setPlainText(text(o, "OBSERVACAO_CORPO_NOTA"));
    memoFrete->setPlainText(text(o, "OBSERVACAO_FRETE"));
    memoPedido->setPlainText(text(o, "OBSERVACAO_PEDIDO"));
    memoRemessa->setPlainText(text(o, "OBSERVACAO_NOTA_REMESSA"));
    findChild<QLabel *>(QStringLiteral("lblPorto"))->setText(text(h, "SEQUENCIAL_PORTO"));
    findChild<QLabel *>(QStringLiteral("lblClienteRemessa"))->setText(pair(h, "CODIGO_CLIENTE_REMESSA", "RAZAO_CLIENTE_REMESSA"));
    setTabListed(tabExportacao, v.exportacaoVisible);
    setTabListed(tabRemessa, v.remessaVisible);

    // distribution: the lojas the stores occupy
    setTabListed(tabDistribuicao, v.distribuicao);
    DataGrid *g = gridDistribuicao;
    // All 50 slots are hidden first so that a previous order's slots do not stay visible.
    for (int i = 1; i <= 50; ++i)
        g->setColumnVisible(g->columnOf(QStringLiteral("QUANTIDADE_%1").arg(i)), false);
    g->setBandWidth(m_bandItem, 531);
    g->setBandVisible(m_bandSlots, !v.lojas.isEmpty());
    // Each slot number picks its QUANTIDADE_n column, and the caption is the one slotsDistribuicao
    // built for it.
    for (const OrderQuery::Slot &s : v.lojas) {
        const int col = g->columnOf(QStringLiteral("QUANTIDADE_%1").arg(s.slot));
        g->setColumnCaption(col, s.caption);
        g->setColumnVisible(col, true);
    }
    // The band is 80 wide per shown slot, the same width as each slot column. Three stores give
    // 240.
    if (!v.lojas.isEmpty())
        g->setBandWidth(m_bandSlots, 80 * int(v.lojas.size()));

    // The freight tab is always listed, and the window returns to the products page.
    setTabListed(tabFretes, true);
    PageControl->setCurrentWidget(tabProdutos);
}
