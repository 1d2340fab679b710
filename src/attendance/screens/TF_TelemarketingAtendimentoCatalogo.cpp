// The attendance's "Atendimento" tab: the price catalogue, its filters, its
// search and the road of adding a product; and the header choices over it.
#include "attendance/screens/TF_TelemarketingAtendimento.h"

#include "controls/DataGrid.h"
#include "controls/TNumEdit.h"
#include "controls/databinder.h"
#include "controls/dialogs.h"
#include "controls/gridstyle.h"
#include "controls/widgethelpers.h"
#include "dataset/dataset.h"
#include "frame/errors.h"
#include "frame/session.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace CatalogueRules;

namespace {

// Background given to the price-band column that matches the desired quantity; the cell painter
// applies it only to unselected cells and only while a band is highlighted.
const QColor kFaixaDestaque(0xFF, 0xFF, 0xB3); // $00B3FFFF
const QColor kVermelhoClaro(0xFF, 0xD0, 0xD0);
const QColor kAmareloClaro(0xFF, 0xFF, 0xD0);
const QColor kAzulClaro(0xD6, 0xEB, 0xFF);

// Legend entry: a bold caption whose text takes the given colour, used to explain the catalogue's
// text colours.
QLabel *legend(const QString &text, const QColor &color, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(color.name()));
    return l;
}

} // namespace

QWidget *TF_TelemarketingAtendimento::buildAtendimento()
{
    auto *tab = new QWidget(this);
    auto *v = new QVBoxLayout(tab);

    // products: caption, add button and the filter boxes
    auto *top = new QHBoxLayout;
    auto *produtos = new QLabel(QStringLiteral("Produtos"), tab);
    produtos->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 11pt;"));
    top->addWidget(produtos);
    btnIncluirProduto = new QPushButton(QStringLiteral("  &Incluir Produto"), tab);
    btnIncluirProduto->setObjectName(QStringLiteral("btnIncluirProduto"));
    top->addWidget(btnIncluirProduto);
    top->addSpacing(12);
    auto box = [&](QCheckBox *&member, const char *name, const char *caption) {
        member = new QCheckBox(QString::fromUtf8(caption), tab);
        member->setObjectName(QLatin1String(name));
        top->addWidget(member);
        listaDeComponentesFiltro << member;
    };
    box(ckbTodosProdutos, "ckbTodosProdutos", "TODOS");
    box(ckbFiltroPedidoAtual, "ckbFiltroPedidoAtual", "Pedido Atual");
    box(ckbFiltroUltimaCompra, "ckbFiltroUltimaCompra", "Ultima Compra");
    box(ckbFiltroJaComprados, "ckbFiltroJaComprados", "Já Comprados");
    box(ckbFiltroNuncaComprados, "ckbFiltroNuncaComprados", "Nunca Comprados");
    box(ckbFiltroPromocoes, "ckbFiltroPromocoes", "Promoções");
    box(ckbFiltroCortes, "ckbFiltroCortes", "Cortes");
    ckbTodosProdutos->setChecked(true);
    top->addStretch(1);
    v->addLayout(top);
    Dialogs::connectGuarded(btnIncluirProduto, &QPushButton::clicked, this, [this] { btnIncluirProdutoClick(); });
    Dialogs::connectGuarded(ckbTodosProdutos, &QCheckBox::clicked, this, [this] { ckbTodosProdutosClick(); });
    // The six filter boxes share one handler, and each one passes itself in.
    for (QCheckBox *b : filterBoxes())
        Dialogs::connectGuarded(b, &QCheckBox::clicked, this, [this, b] { filtroClick(b); });
    TimerConsulta = new QTimer(this);
    TimerConsulta->setObjectName(QStringLiteral("TimerConsulta"));
    // Box clicks restart this single-shot timer rather than querying at once, so a burst of clicks
    // costs one query. For example, clicks at 0 ms and 300 ms give one query at 800 ms.
    TimerConsulta->setInterval(500);
    TimerConsulta->setSingleShot(true);
    Dialogs::connectGuarded(TimerConsulta, &QTimer::timeout, this, [this] { TimerConsultaTimer(); });

    auto *split = new QSplitter(Qt::Horizontal, tab);
    auto *left = new QWidget(split);
    auto *lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    // Hidden placeholder that shares the left column with the catalogue grid, one stretch each.
    pnlTabelaPreco = new QLabel(QStringLiteral("... Selecione a tabela de preço"), left);
    pnlTabelaPreco->setObjectName(QStringLiteral("pnlTabelaPreco"));
    pnlTabelaPreco->setAlignment(Qt::AlignCenter);
    pnlTabelaPreco->setStyleSheet(QStringLiteral("color: grey; font-size: 14pt;"));
    pnlTabelaPreco->hide();
    buildCatalogueGrid(left);
    lv->addWidget(pnlTabelaPreco, 1);
    lv->addWidget(gridCatalogo, 1);

    // legend and the order totals; below them the search and the desired quantity,
    // so that the search box keeps its room on a narrow screen
    auto *bottom = new QHBoxLayout;
    auto *search = new QHBoxLayout;
    bottom->addWidget(legend(QStringLiteral("Disponível"), Qt::black, left));
    bottom->addWidget(legend(QStringLiteral("Não Disponível"), Qt::red, left));
    bottom->addWidget(legend(QStringLiteral("Em Promoção"), Qt::darkGreen, left));
    bottom->addWidget(legend(QStringLiteral("Adicionado ao Pedido Atual"), Qt::blue, left));
    bottom->addStretch(1);
    ComboOpcaoPesquisa = new QComboBox(left);
    ComboOpcaoPesquisa->setObjectName(QStringLiteral("ComboOpcaoPesquisa"));
    ComboOpcaoPesquisa->addItems({QStringLiteral("Código"), QStringLiteral("Descrição")});
    ComboOpcaoPesquisa->setCurrentIndex(1);
    search->addWidget(ComboOpcaoPesquisa);
    edtPesquisa = new QLineEdit(left);
    edtPesquisa->setObjectName(QStringLiteral("EdtPesquisa"));
    // The search box is filtered so that Enter can add the only row shown; see eventFilter.
    edtPesquisa->installEventFilter(this);
    search->addWidget(edtPesquisa, 1);
    auto *lblQtde = new QLabel(QStringLiteral("Quantidade Pretendida"), left);
    lblQtde->setObjectName(QStringLiteral("lblQuantidadePretendida"));
    edtQuantidadePretendida = new TNumEdit(left);
    edtQuantidadePretendida->setObjectName(QStringLiteral("EdtQtdePretendida"));
    edtQuantidadePretendida->setDecimals(0);
    edtQuantidadePretendida->setMaximumWidth(90);
    // Watched for focus-out, which reports the desired quantity to the attendance and may move the
    // highlighted price band.
    edtQuantidadePretendida->installEventFilter(this);
    search->addWidget(lblQtde);
    search->addWidget(edtQuantidadePretendida);
    // Adds a caption and a right-aligned value label to the bottom row, and returns the value
    // label so the totals can be written later.
    auto total = [&](const QString &caption, const QString &name) {
        bottom->addWidget(new QLabel(caption, left));
        auto *l = new QLabel(left);
        l->setObjectName(name);
        l->setMinimumWidth(80);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setStyleSheet(QStringLiteral("color: navy; background: white; font-weight: bold; padding: 1px 4px;"));
        bottom->addWidget(l);
        return l;
    };
    lblTotalPedido = total(QStringLiteral("Total Pedido"), QStringLiteral("lblTotalPedido"));
    lblPesoPedido = total(QStringLiteral("Peso"), QStringLiteral("lblPesoPedido"));
    lblVolumesPedido = total(QStringLiteral("Volumes"), QStringLiteral("lblVolumesPedido"));
    // The legend and totals row sits above the search row.
    lv->addLayout(bottom);
    lv->addLayout(search);
    Dialogs::connectGuarded(ComboOpcaoPesquisa, QOverload<int>::of(&QComboBox::activated), this,
            [this] { ComboOpcaoPesquisaCloseUp(); });
    // Typing is forced to upper case and the cursor is put back. setText does not emit textEdited,
    // so this does not loop, but it does emit textChanged, which runs the search below.
    connect(edtPesquisa, &QLineEdit::textEdited, this, [this](const QString &t) {
        const int pos = edtPesquisa->cursorPosition();
        edtPesquisa->setText(t.toUpper());
        edtPesquisa->setCursorPosition(pos);
    });
    Dialogs::connectGuarded(edtPesquisa, &QLineEdit::textChanged, this, [this] { EdtPesquisaChange(); });

    auto *right = new QTabWidget(split);
    gridOcorrencias = new DataGrid(right);
    gridOcorrencias->setObjectName(QStringLiteral("gridOcorrencias"));
    gridOcorrencias->setDataSet(m_dm->CDS_Ocorrencias);
    // Each tuple holds field, caption and width in pixels.
    for (const auto &[f, c, w] : {std::tuple{"DATA", "Data", 120}, std::tuple{"AGENTE", "Agente", 110},
                                  std::tuple{"DESCRICAO_OCORRENCIA", "Ocorrência", 140},
                                  std::tuple{"OBSERVACAO", "Observação", 200}})
        gridOcorrencias->addColumn(QLatin1String(f), QString::fromUtf8(c), w);
    gridDevolucoes = new DataGrid(right);
    gridDevolucoes->setObjectName(QStringLiteral("gridDevolucoes"));
    gridDevolucoes->setDataSet(m_dm->CDS_BO);
    for (const auto &[f, c, w] :
         {std::tuple{"DATA", "Data", 80}, std::tuple{"ID_BOLETIM_OCORRENCIA_DEV", "BO", 50},
          std::tuple{"NOTA_SAIDA", "Nota Fiscal", 70}, std::tuple{"DATA_SAIDA", "Faturamento", 80},
          std::tuple{"DESCRICAO_MOTIVO", "Motivo", 150}, std::tuple{"PESO", "Peso", 60}})
        gridDevolucoes->addColumn(QLatin1String(f), QString::fromUtf8(c), w);
    if (Global_Library) {
        gridOcorrencias->applyStyleSheet(GridStyles::Default());
        gridDevolucoes->applyStyleSheet(GridStyles::Default());
    }
    right->addTab(gridOcorrencias, QStringLiteral("Ocorrências"));
    right->addTab(gridDevolucoes, QStringLiteral("Devoluções"));
    split->addWidget(left);
    split->addWidget(right);
    // The catalogue takes four parts of the extra width for each one part given to the side tabs.
    // It starts at 1100 against 300, and the tabs never go below 280.
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    right->setMinimumWidth(280);
    split->setSizes({1100, 300});
    v->addWidget(split, 1);
    return tab;
}

void TF_TelemarketingAtendimento::buildCatalogueGrid(QWidget *parent)
{
    gridCatalogo = new DataGrid(parent);
    DataGrid *g = gridCatalogo;
    g->setObjectName(QStringLiteral("cxGrid1DBBandedTableView1"));
    g->setDataSet(m_dm->CDS_ConsultaPrecos);
    if (Global_Library)
        g->applyStyleSheet(GridStyles::Default2());
    auto add = [g](const char *field, const char *caption, int width, int band) {
        return g->addColumn(QLatin1String(field), QString::fromUtf8(caption), width, band);
    };
    // The first band has no caption and holds the product identity and base price.
    const int principal = g->addBand(QString());
    g->setColumnVisible(add("NOME_TABELA", "Tabela de Preço", 120, principal), false);
    add("CODIGO_PRODUTO", "Produto", 60, principal);
    add("DESCRICAO", "Descrição", 250, principal);
    add("LINHA", "Linha", 90, principal);
    add("PRECO", "Preço", 80, principal);
    add("CODIGO_UNIDADE_MEDIDA", "Und.", 40, principal);
    g->setColumnVisible(add("SEQUENCIAL_CONDICAO", "SEQUENCIAL_CONDICAO", 40, principal), false);
    g->setColumnVisible(add("QUANTIDADE", "Qtde", 50, principal), false);
    const int promocao = g->addBand(QStringLiteral("Promoção"));
    add("PRECO_PROMOCIONAL", "Valor", 75, promocao);
    add("VALIDADE_PROMOCAO", "Validade", 75, promocao);
    const int pedido = g->addBand(QStringLiteral("Pedido"));
    // QUANTIDADE is added a second time, here under "Pedido". The cell painter tells this copy
    // apart from the hidden one above by its band not being 0.
    for (int c : {add("QUANTIDADE", "Qtde", 50, pedido), add("UNIDADE_MEDIDA_PEDIDO", "Volumes", 55, pedido)}) {
        GridColumn &col = g->column(c);
        col.contentColor = QColor(Qt::gray);
        col.textColor = QColor(Qt::yellow);
        col.bold = true;
    }
    // The member is kept so mostraCatalogoAberto can show or hide the six band columns as a group.
    bandaFaixas = g->addBand(QStringLiteral("Preços por Volume"));
    for (int k = 1; k <= 6; ++k)
        add(qPrintable(QStringLiteral("PRECO_FAIXA%1").arg(k)), qPrintable(QStringLiteral("FAIXA %1").arg(k)), 80,
            bandaFaixas);
    const int ultima = g->addBand(QStringLiteral("Ultima Compra"));
    const int estoque = g->addBand(QStringLiteral("Estoque Disponível"));
    m_cortesBand = g->addBand(QStringLiteral("Cortes"));
    // An invalid header colour leaves the header as it is. This is how the stock columns keep a
    // plain header.
    auto styled = [&](int c, const QColor &content, const QColor &header) {
        GridColumn &col = g->column(c);
        col.contentColor = content;
        if (header.isValid()) {
            col.headerColor = header;
            col.headerBold = true;
        }
    };
    styled(add("PESO_ITEM_ULTIMA", "Qtde", 70, ultima), kAmareloClaro, QColor(Qt::yellow));
    styled(add("QUANTIDADE_ITEM_ULTIMA", "Volumes", 60, ultima), kAmareloClaro, QColor(Qt::yellow));
    styled(add("PESO_DISPONIVEL_PRODUCAO", "Qtde", 80, estoque), kAzulClaro, {});
    styled(add("QTDE_DISPONIVEL_PRODUCAO", "Volumes", 60, estoque), kAzulClaro, {});
    styled(add("QTDE_CORTE_PESO", "Qtde", 60, m_cortesBand), kVermelhoClaro, QColor(Qt::red));
    styled(add("QTDE_CORTE_CAIXA", "Volumes", 60, m_cortesBand), kVermelhoClaro, QColor(Qt::red));
    // only the two cut columns take typing
    g->setColumnEditable(g->columnOf(QStringLiteral("QTDE_CORTE_PESO")), true);
    g->setColumnEditable(g->columnOf(QStringLiteral("QTDE_CORTE_CAIXA")), true);
    // Applies the column and band setup above to the view.
    g->updateColumns();
    // Runs for every painted cell. pinta picks text and background from the row's order quantity,
    // available stock and promotional price, and each colour is applied only when it is valid.
    g->setCellColor([this](const GridCell &cell, GridCellStyle &style) {
        const QString f = cell.field();
        // UNIDADE_MEDIDA_PEDIDO is matched by column, while QUANTIDADE is matched by field plus a
        // non-zero band, because the field exists twice.
        const bool pedidoColumn = cell.column() == gridCatalogo->columnOf(QStringLiteral("UNIDADE_MEDIDA_PEDIDO"))
                                  || (f == QLatin1String("QUANTIDADE")
                                      && gridCatalogo->column(cell.column()).band != 0);
        const CellPaint p = pinta(cell.isSelected(), pedidoColumn, cell.value(QStringLiteral("QUANTIDADE")),
                                  cell.value(QStringLiteral("PESO_DISPONIVEL_PRODUCAO")).toDouble(),
                                  cell.value(QStringLiteral("PRECO_PROMOCIONAL")));
        if (p.text.isValid())
            style.text = p.text;
        if (p.background.isValid())
            style.background = p.background;
        // The band highlight overrides pinta's background. m_faixaDestacada 0 means no band; 3,
        // for example, colours every PRECO_FAIXA3 cell.
        if (!cell.isSelected() && m_faixaDestacada > 0
            && f == QStringLiteral("PRECO_FAIXA%1").arg(m_faixaDestacada))
            style.background = kFaixaDestaque;
    });
    // A double click adds the selected product without re-applying the product filter; only the
    // button road does that.
    Dialogs::connectGuarded(g, &DataGrid::doubleClicked, this, [this] { adicionaProduto(false); });
    // The view is filtered for Enter, which adds the product, and Escape, which returns to the
    // search box.
    g->view()->installEventFilter(this);
}

QList<QCheckBox *> TF_TelemarketingAtendimento::filterBoxes() const
{
    // The order must match the Boxes.box indices, since syncFilterBoxes and filtroClick pair them
    // by position.
    return {ckbFiltroPedidoAtual, ckbFiltroUltimaCompra, ckbFiltroJaComprados,
            ckbFiltroNuncaComprados, ckbFiltroPromocoes, ckbFiltroCortes};
}

// ---------------------------------------------------------------- filters

void TF_TelemarketingAtendimento::syncFilterBoxes()
{
    // Pushes the stored box state into the checkboxes without firing their click handlers, so
    // setting them here does not start another round.
    const Boxes &b = m_a.catalogue().boxes;
    MarcaSemEvento(b.todos, ckbTodosProdutos);
    const QList<QCheckBox *> boxes = filterBoxes();
    for (int i = 0; i < BoxCount; ++i)
        MarcaSemEvento(b.box[size_t(i)], boxes[i]);
}

void TF_TelemarketingAtendimento::ckbTodosProdutosClick()
{
    Boxes b = m_a.catalogue().boxes;
    b.todos = ckbTodosProdutos->isChecked();
    m_a.catalogue().boxes = todosClicked(b);
    syncFilterBoxes();
    TimerConsulta->stop();
    aplicaFiltroProdutos();
}

void TF_TelemarketingAtendimento::filtroClick(QCheckBox *)
{
    // The state is read back from all six boxes, not only the one clicked, which is why the
    // parameter goes unused.
    Boxes b = m_a.catalogue().boxes;
    const QList<QCheckBox *> boxes = filterBoxes();
    for (int i = 0; i < BoxCount; ++i)
        b.box[size_t(i)] = boxes[i]->isChecked();
    m_a.catalogue().boxes = boxClicked(b);
    syncFilterBoxes();
    // (Re)start the 500 ms wait; TimerConsultaTimer applies the filter when it ends.
    TimerConsulta->start();
}

void TF_TelemarketingAtendimento::TimerConsultaTimer()
{
    TimerConsulta->stop();
    aplicaFiltroProdutos();
}

void TF_TelemarketingAtendimento::aplicaFiltroProdutos()
{
    m_a.aplicaFiltroProdutos();
}

// ---------------------------------------------------------------- search

void TF_TelemarketingAtendimento::ComboOpcaoPesquisaCloseUp()
{
    // Clearing the text fires textChanged, so the grid is filtered again with empty text under the
    // newly chosen option.
    edtPesquisa->clear();
    edtPesquisa->setFocus();
}

void TF_TelemarketingAtendimento::EdtPesquisaChange()
{
    filtraGradeProdutos();
}

void TF_TelemarketingAtendimento::filtraGradeProdutos()
{
    // Index 0 is "Código", and any other index counts as "Descrição", following the item order in
    // buildAtendimento.
    const SearchOption option =
        ComboOpcaoPesquisa->currentIndex() == 0 ? SearchOption::Codigo : SearchOption::Descricao;
    const int codigo = gridCatalogo->columnOf(QStringLiteral("CODIGO_PRODUTO"));
    const int descricao = gridCatalogo->columnOf(QStringLiteral("DESCRICAO"));
    // The column not being searched loses its filter, so switching option never leaves an old
    // filter on it.
    gridCatalogo->setColumnFilter(option == SearchOption::Codigo ? descricao : codigo, Filter());
    gridCatalogo->setColumnFilter(option == SearchOption::Codigo ? codigo : descricao,
                                  m_a.catalogue().filtraGradeProdutos(option, edtPesquisa->text()));
}

// ---------------------------------------------------------------- desired quantity and bands

void TF_TelemarketingAtendimento::destacaFaixa(int faixa)
{
    // Only the painter reads this value, so the viewport is repainted to show the new band.
    m_faixaDestacada = faixa;
    gridCatalogo->view()->viewport()->update();
}

void TF_TelemarketingAtendimento::EdtQtdePretendidaExit()
{
    // A negative result leaves the current highlight as it is.
    const int faixa = m_a.quantidadePretendidaAlterada(edtQuantidadePretendida->Value());
    if (faixa >= 0)
        destacaFaixa(faixa);
}

// The catalogue read again: its price columns or quantity bands.
void TF_TelemarketingAtendimento::mostraCatalogoAberto()
{
    // The current filter and its on/off flag are saved and cleared, so first() reads the first
    // record of the whole set. Both are put back at the end.
    DataSet &ds = *m_dm->CDS_ConsultaPrecos;
    const Filter filtro = ds.filter();
    const bool filtrado = ds.isFiltered();
    ds.clearFilter();
    ds.first();
    DataGrid *g = gridCatalogo;
    // Bands apply when the first record's VARIACAO_UNIDADE_VENDIDA is non-zero; an empty catalogue
    // counts as no bands. With bands, the single PRECO column is hidden.
    const bool faixas = !ds.isEmpty() && ds.value(QStringLiteral("VARIACAO_UNIDADE_VENDIDA")).toDouble() != 0;
    g->setBandVisible(bandaFaixas, faixas);
    g->setColumnVisible(g->columnOf(QStringLiteral("PRECO")), !faixas);
    // Any earlier highlight is dropped before the columns change.
    destacaFaixa(0);
    if (faixas) {
        // Only bands whose TITULO_FAIXAk is not null are shown, captioned with that title. For
        // example, titles for 1 to 4 with 5 and 6 null show four band columns.
        for (int k = 1; k <= 6; ++k) {
            const int c = g->columnOf(QStringLiteral("PRECO_FAIXA%1").arg(k));
            const QVariant titulo = ds.value(QStringLiteral("TITULO_FAIXA%1").arg(k));
            g->setColumnVisible(c, !titulo.isNull());
            if (!titulo.isNull())
                g->setColumnCaption(c, titulo.toString());
        }
        // With a mix negotiation, the band for the current desired quantity is highlighted at
        // once.
        if (m_a.session().negotiation.mix)
            destacaFaixa(m_a.catalogue().faixaAtual(edtQuantidadePretendida->Value()));
    }
    ds.setFilter(filtro);
    ds.setFiltered(filtrado);
}

// ---------------------------------------------------------------- adding a product

void TF_TelemarketingAtendimento::adicionaProduto(bool porBotao)
{
    // The attendance also learns whether the desired-quantity box is visible on this form.
    m_a.adicionaProduto(edtQuantidadePretendida->Value(), edtQuantidadePretendida->isVisibleTo(this),
                        itemEntry(porBotao));
    // The filter is applied again only when the add came by button, so the filter boxes reflect
    // the new order item.
    if (porBotao)
        aplicaFiltroProdutos();
}

// ---------------------------------------------------------------- keys and combos

// The list of a combo dropping down and closing up, as its own handlers.
void TF_TelemarketingAtendimento::watchCombo(QComboBox *combo)
{
    // The list's parent widget is what shows and hides. The map lets eventFilter find the combo
    // from that popup.
    QWidget *popup = combo->view()->parentWidget();
    m_popups.insert(popup, combo);
    popup->installEventFilter(this);
    combo->installEventFilter(this);
}

bool TF_TelemarketingAtendimento::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Show runs the drop-down handler at once. Hide is queued to the event loop so the combo's
    // current item is already updated when the close-up handler reads it.
    if (QComboBox *combo = m_popups.value(watched); combo && (type == QEvent::Show || type == QEvent::Hide)) {
        const bool show = type == QEvent::Show;
        auto run = [this, combo, show] {
            Dialogs::guarded([this, combo, show] {
                // DBLookupComboBox3 has no drop-down handler; only its close-up is wired.
                if (combo == DBLookupTabelaPreco)
                    show ? DBLookupTabelaPrecoDropDown() : DBLookupTabelaPrecoCloseUp();
                else if (combo == DBLookupComboBox1)
                    show ? DBLookupComboBox1DropDown() : DBLookupComboBox1CloseUp();
                else if (combo == DBLkC_CampanhaFIFO)
                    show ? DBLkC_CampanhaFIFODropDown() : DBLkC_CampanhaFIFOCloseUp();
                else if (combo == DBLookupComboBox3 && !show)
                    DBLookupComboBox3CloseUp();
            });
        };
        // the choice settles after the list closes
        if (show)
            run();
        else
            QTimer::singleShot(0, this, run);
    } else if (auto *combo = qobject_cast<QComboBox *>(watched);
               type == QEvent::FocusOut && combo && m_popups.key(combo) != nullptr) {
        // Focus-out is ignored while the combo's own list is open, so focus moving into that list
        // does not count as leaving the combo. For the condition and campaign combos, leaving runs
        // the close-up handler.
        if (!combo->view()->isVisible())
            Dialogs::guarded([this, combo] {
                if (combo == DBLookupComboBox3)
                    DBLookupComboBox3Exit();
                else if (combo == DBLookupTabelaPreco)
                    DBLookupTabelaPrecoExit();
                else if (combo == DBLookupComboBox1)
                    DBLookupComboBox1CloseUp();
                else if (combo == DBLkC_CampanhaFIFO)
                    DBLkC_CampanhaFIFOCloseUp();
            });
    } else if (type == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == gridCatalogo->view()) {
            // Enter takes the road of a double click: the order is stored first
            if (enter) {
                // With no rows shown, the add takes the button road, which also re-applies the
                // product filter.
                Dialogs::guarded([this] { adicionaProduto(gridCatalogo->visibleRowCount() == 0); });
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                edtPesquisa->setFocus();
                return true;
            }
        } else if (watched == edtPesquisa && enter) {
            // Enter adds a product only when exactly one row is shown. It first makes row 0
            // current, because the add uses the current row.
            if (gridCatalogo->visibleRowCount() == 1)
                Dialogs::guarded([this] {
                    gridCatalogo->view()->setCurrentIndex(gridCatalogo->view()->model()->index(0, 1));
                    adicionaProduto(false);
                });
            // Enter in the search box is always consumed, so it never reaches the dialog's default
            // button.
            return true;
        }
    } else if (type == QEvent::FocusOut && watched == edtQuantidadePretendida) {
        Dialogs::guarded([this] { EdtQtdePretendidaExit(); });
    } else if (type == QEvent::FocusOut && watched == edtQuantidadePrevista) {
        Dialogs::guarded([this] {
            // what the operator typed goes into the order
            m_a.setQuantidadePrevista(edtQuantidadePrevista->Value());
        });
    }
    // Every other event, and every focus-out handled above, still reaches the dialog's own filter.
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- header choices

namespace {
QVariant keyOf(const QComboBox *combo)
{
    // With no item chosen, the key is a null QVariant.
    return combo->currentIndex() >= 0 ? combo->currentData() : QVariant();
}
} // namespace

void TF_TelemarketingAtendimento::mostraCatalogo()
{
    // Refreshes the header controls, then filters the catalogue again for the new table or
    // condition.
    syncHeader();
    aplicaFiltroProdutos();
}

void TF_TelemarketingAtendimento::DBLookupComboBox3CloseUp()
{
    m_a.session().categoriaCloseUp(keyOf(DBLookupComboBox3));
    syncHeader();
}

void TF_TelemarketingAtendimento::DBLookupComboBox3Exit()
{
    m_a.session().categoriaExit(keyOf(DBLookupComboBox3));
    syncHeader();
}

void TF_TelemarketingAtendimento::DBLookupTabelaPrecoDropDown()
{
    m_a.session().tabelaDropDown();
    syncHeader();
}

void TF_TelemarketingAtendimento::DBLookupTabelaPrecoCloseUp()
{
    m_a.session().tabelaCloseUp(keyOf(DBLookupTabelaPreco));
    // A price table choice changes the catalogue, so it goes through mostraCatalogo rather than
    // syncHeader alone.
    mostraCatalogo();
}

void TF_TelemarketingAtendimento::DBLookupTabelaPrecoExit()
{
    m_a.session().tabelaExit(keyOf(DBLookupTabelaPreco));
    mostraCatalogo();
}

void TF_TelemarketingAtendimento::DBLookupComboBox1DropDown()
{
    m_a.session().condicaoDropDown();
    syncHeader();
}

void TF_TelemarketingAtendimento::DBLookupComboBox1CloseUp()
{
    m_a.session().condicaoCloseUp(keyOf(DBLookupComboBox1));
    // The payment situation is configured after the catalogue refresh.
    mostraCatalogo();
    configuraSituacaoPagamento();
}

void TF_TelemarketingAtendimento::DBLkC_CampanhaFIFODropDown()
{
    m_a.session().campanhaDropDown();
    syncHeader();
}

void TF_TelemarketingAtendimento::DBLkC_CampanhaFIFOCloseUp()
{
    // Unlike the other choices, this goes through the attendance rather than the session, and no
    // header refresh follows here.
    m_a.campanhaCloseUp(keyOf(DBLkC_CampanhaFIFO));
}

void TF_TelemarketingAtendimento::dblkModalidadeFreteCloseUp()
{
    m_a.session().modalidadeFreteCloseUp(keyOf(dblkModalidadeFrete));
    syncHeader();
}

void TF_TelemarketingAtendimento::chkCobrarFreteClick()
{
    // The checkbox state is passed in as a bool, and the header is refreshed after the session
    // takes it.
    m_a.session().cobrarFreteClick(chkCobrarFrete->isChecked());
    syncHeader();
}
