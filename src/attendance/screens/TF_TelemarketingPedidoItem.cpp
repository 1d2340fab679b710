/*
 * Edits one product row of a catalogue dataset (DS_TempItem) as an order item: product code with
 * lookup, measure in units or kilos, quantity, unit price and observation, with the product's
 * sales stock beside them. Every field is reached through the Field* names, so the caller must set
 * DS_TempItem and those names before the dialog is shown. eventFilter sends each edit's focus-out
 * to a handler that writes the value back into the row and recomputes the total through ItemRules
 * and OrderItems. Grava posts the row, runs checkGrava and sets gravar only when the checks pass.
 * done() turns an empty quantity or price into 0 and then calls precoMinimoChanged.
 */
#include "attendance/screens/TF_TelemarketingPedidoItem.h"

#include "controls/TNumEdit.h"
#include "controls/TsgPesquisa.h"
#include "controls/dialogs.h"
#include "dataset/dataset.h"
#include "frame/errors.h"
#include "frame/format.h"
#include "frame/sqlres.h"
#include "orders/TDMTelemarketing.h"
#include "orders/itemrules.h"
#include "orders/orderitems.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QAction>
#include <QVBoxLayout>

using namespace ItemRules;

TF_TelemarketingPedidoItem::TF_TelemarketingPedidoItem(OrderItems &items, QWidget *parent)
    : TCF_DetailGrid7(parent), m_items(items), Q_EstoqueVendas(new DataSet(QStringLiteral("Q_EstoqueVendas"), this))
{
    setObjectName(QStringLiteral("TF_TelemarketingPedidoItem"));
    setWindowTitle(QStringLiteral("Detalhes Itens"));
    // The inherited Novo button is hidden and its action disabled: the dialog only edits the row
    // it was given.
    for (QAction *a : ToolBar1->actions()) {
        if (ToolBar1->widgetForAction(a) == B_Novo)
            a->setVisible(false);
    }
    Novo->setEnabled(false);
    Q_EstoqueVendas->setSql(sqlStatement(QStringLiteral("orders/q_estoque_vendas")));

    auto *grid = new QGridLayout(ClientArea);
    grid->setContentsMargins(10, 8, 10, 10);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);

    grid->addWidget(new QLabel(QStringLiteral("Produto"), ClientArea), 0, 0);
    auto *codigo = new QHBoxLayout;
    edtCodigoProduto = new QLineEdit(ClientArea);
    edtCodigoProduto->setObjectName(QStringLiteral("edtCodigoProduto"));
    edtCodigoProduto->setFixedWidth(90);
    btnProduto = new TsgPesquisa(ClientArea);
    btnProduto->setObjectName(QStringLiteral("btnProduto"));
    TCorvanta *o = btnProduto->CorvantaOptions();
    o->setSQL(sqlStatement(QStringLiteral("orders/q_pesquisa_produto_catalogo")));
    o->Result = 1;
    o->ResultDesc = 2;
    o->Default = 2;
    o->Operator = Iniciado;
    o->MsgNotFound = QStringLiteral(
        "Atenção! Código Produto não localizados. Verifique se o produto está cadastrado na tabela de preços "
        "ou se a Condição Pagamento está vinculada a tabela de preços.");
    o->setReturn(edtCodigoProduto);
    txtDescricaoProduto = new QLabel(ClientArea);
    txtDescricaoProduto->setObjectName(QStringLiteral("txtDescricaoProduto"));
    txtDescricaoProduto->setMinimumWidth(300);
    txtDescricaoProduto->setStyleSheet(QStringLiteral("font-weight: bold"));
    o->setDescription(txtDescricaoProduto);
    codigo->addWidget(edtCodigoProduto);
    codigo->addWidget(btnProduto);
    codigo->addWidget(txtDescricaoProduto, 1);
    grid->addLayout(codigo, 0, 1, 1, 3);

    rgTipoDeMedida = new QGroupBox(QStringLiteral("Tipo de Medida"), ClientArea);
    rgTipoDeMedida->setObjectName(QStringLiteral("rgTipoDeMedida"));
    auto *medida = new QHBoxLayout(rgTipoDeMedida);
    rbUnidade = new QRadioButton(QStringLiteral("Unidade"), rgTipoDeMedida);
    rbQuilos = new QRadioButton(QStringLiteral("Quilos"), rgTipoDeMedida);
    medida->addWidget(rbUnidade);
    medida->addWidget(rbQuilos);
    grid->addWidget(rgTipoDeMedida, 1, 0, 1, 2);

    auto *estoque = new QGroupBox(QStringLiteral("Estoque Vendas"), ClientArea);
    auto *eg = new QGridLayout(estoque);
    eg->addWidget(new QLabel(QStringLiteral("Qtde Unidade"), estoque), 0, 0);
    eg->addWidget(new QLabel(QStringLiteral("Qtde Peso"), estoque), 0, 1);
    lblQtdeUnidade = new QLabel(estoque);
    lblQtdePeso = new QLabel(estoque);
    lblQtdeUnidade->setObjectName(QStringLiteral("lblQtdeUnidade"));
    lblQtdePeso->setObjectName(QStringLiteral("lblQtdePeso"));
    for (QLabel *l : {lblQtdeUnidade, lblQtdePeso}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumWidth(110);
    }
    eg->addWidget(lblQtdeUnidade, 1, 0);
    eg->addWidget(lblQtdePeso, 1, 1);
    grid->addWidget(estoque, 1, 2, 1, 2);

    // Builds a 130 px numeric edit with the given decimals; the quantity's decimals are later
    // switched between 0 and 3 by rgTipoDeMedidaExit.
    auto numero = [this](const char *name, int decimals) {
        auto *e = new TNumEdit(ClientArea);
        e->setObjectName(QLatin1String(name));
        e->setDecimals(decimals);
        e->setFixedWidth(130);
        return e;
    };
    grid->addWidget(new QLabel(QStringLiteral("Quantidade"), ClientArea), 2, 0);
    edtQuantidade = numero("edtQuantidade", 3);
    grid->addWidget(edtQuantidade, 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("Valor Unitário"), ClientArea), 2, 1);
    edtValorUnitario = numero("edtValorUnitario", 4);
    grid->addWidget(edtValorUnitario, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Total do Item"), ClientArea), 2, 2);
    edtValorTotal = numero("edtValorTotal", 2);
    // Only calculaTotalItem writes the total, so the edit takes neither typing nor focus.
    edtValorTotal->setReadOnly(true);
    edtValorTotal->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(edtValorTotal, 3, 2);
    lblPesoMedioDescricao = new QLabel(QStringLiteral("Peso Médio"), ClientArea);
    lblPesoMedio = new QLabel(QStringLiteral("0.000"), ClientArea);
    lblPesoMedio->setObjectName(QStringLiteral("lblPesoMedio"));
    lblPesoMedio->setStyleSheet(QStringLiteral("font-weight: bold"));
    grid->addWidget(lblPesoMedioDescricao, 2, 3);
    grid->addWidget(lblPesoMedio, 3, 3);

    grid->addWidget(new QLabel(QStringLiteral("Observações"), ClientArea), 4, 0);
    dbmObservacoes = new QPlainTextEdit(ClientArea);
    dbmObservacoes->setObjectName(QStringLiteral("dbmObservacoes"));
    dbmObservacoes->setTabChangesFocus(true);
    dbmObservacoes->setFixedHeight(70);
    grid->addWidget(dbmObservacoes, 5, 0, 1, 4);

    setTabOrder(edtCodigoProduto, rbUnidade);
    setTabOrder(rbUnidade, rbQuilos);
    setTabOrder(rbQuilos, edtQuantidade);
    setTabOrder(edtQuantidade, edtValorUnitario);
    setTabOrder(edtValorUnitario, dbmObservacoes);

    // These controls' focus events drive the write-backs in eventFilter.
    for (QWidget *w : {static_cast<QWidget *>(edtQuantidade), static_cast<QWidget *>(edtValorUnitario),
                       static_cast<QWidget *>(edtCodigoProduto), static_cast<QWidget *>(dbmObservacoes),
                       static_cast<QWidget *>(rgTipoDeMedida)})
        w->installEventFilter(this);
    Dialogs::connectGuarded(rbUnidade, &QRadioButton::clicked, this, [this] { rgTipoDeMedidaClick(); });
    Dialogs::connectGuarded(rbQuilos, &QRadioButton::clicked, this, [this] { rgTipoDeMedidaClick(); });
    Dialogs::connectGuarded(B_Grava, &QToolButton::clicked, this, [this] { B_GravaClick(); });
    // The base form's own handling of Sair is dropped, so leaving through Sair always clears
    // gravar before closing.
    disconnect(B_Sair, nullptr, this, nullptr);
    connect(B_Sair, &QToolButton::clicked, this, [this] {
        gravar = false;
        close();
    });
    resize(640, 330);
}

TF_TelemarketingPedidoItem::~TF_TelemarketingPedidoItem()
{
    // The stock query is closed together with the dialog.
    Q_EstoqueVendas->close();
}

DataSet &TF_TelemarketingPedidoItem::row() const
{
    // Every access to the row goes through here, so a dialog shown without DS_TempItem fails with
    // a TmError instead of using a null pointer.
    if (!DS_TempItem)
        throw TmError(QStringLiteral("Detalhes Itens sem registro."));
    return *DS_TempItem;
}

void TF_TelemarketingPedidoItem::ensureEdit()
{
    // Opens edit mode only when the row is not already editing, so handlers may write fields in
    // any order.
    if (!row().isEditing())
        row().edit();
}

QString TF_TelemarketingPedidoItem::unidade() const
{
    return rbQuilos->isChecked() ? QStringLiteral("KG") : QStringLiteral("UN");
}

// Copies the row into the controls. A null quantity or price leaves its edit empty instead of
// showing 0. The measure is KG only when the field reads exactly "KG"; anything else, empty
// included, selects Unidade, and the quantity's decimals follow.
void TF_TelemarketingPedidoItem::showRow()
{
    DataSet &r = row();
    txtDescricaoProduto->setText(r.value(FieldDescricao).toString());
    const QVariant q = r.value(FieldQuantidade);
    const QVariant v = r.value(FieldValorUnitario);
    if (q.isNull())
        edtQuantidade->clear();
    else
        edtQuantidade->setValue(q.toDouble());
    if (v.isNull())
        edtValorUnitario->clear();
    else
        edtValorUnitario->setValue(v.toDouble());
    edtValorTotal->setValue(r.value(FieldValorTotal).toDouble());
    dbmObservacoes->setPlainText(r.value(FieldObservacoes).toString());
    const bool kg = r.value(FieldTipoMedida).toString() == QLatin1String("KG");
    rbQuilos->setChecked(kg);
    rbUnidade->setChecked(!kg);
    rgTipoDeMedidaExit();
}

void TF_TelemarketingPedidoItem::FormShow()
{
    // FormShow can run again for the same dialog; only the first run loads the row and places the
    // focus.
    if (m_shown)
        return;
    m_shown = true;
    raise();
    activateWindow();
    DataSet &r = row();
    edtCodigoProduto->setText(r.value(FieldCodigoProduto).toString());
    // Nothing is stored until Grava succeeds.
    gravar = false;
    showRow();
    calculaTotalItem();
    edtCodigoProduto->setReadOnly(!codigoEditavel);
    btnProduto->setEnabled(codigoEditavel);
    // With a product already on the row the cursor goes to the quantity with its text selected;
    // otherwise the code is cleared and takes the focus.
    if (!edtCodigoProduto->text().trimmed().isEmpty()) {
        edtQuantidade->setFocus();
        edtQuantidade->selectAll();
    } else {
        edtCodigoProduto->clear();
        edtCodigoProduto->setFocus();
    }
    // When the caller set vCondicaoDescontoAcrescer, the price cannot be typed and is drawn in the
    // button colour.
    edtValorUnitario->setReadOnly(vCondicaoDescontoAcrescer);
    edtValorUnitario->setStyleSheet(vCondicaoDescontoAcrescer ? QStringLiteral("background: palette(button)")
                                                              : QString());
    AtualizarEstoqueVendas();
    // The row's starting quantity is kept so the first quantity exit can compare against it.
    FQuantidadeOLD = r.value(FieldQuantidade).toDouble();
}

// Gathers the row's measure, the product's units, net weight and package quantity from OrderItems,
// and the typed quantity and price, then lets ItemRules compute the displayed weight and the item
// total.
void TF_TelemarketingPedidoItem::calculaTotalItem()
{
    DataSet &r = row();
    const OrderItems::ProdutoItem p = m_items.dadosProdutoItem(r.value(QStringLiteral("SEQUENCIAL_PRODUTO")).toDouble());
    ItemTotalInput in;
    in.unidadeLinha = r.value(FieldTipoMedida).toString();
    // A row with no measure yet takes the one selected on the radio buttons.
    if (in.unidadeLinha.isEmpty())
        in.unidadeLinha = unidade();
    // A catalogue with its own CODIGO_UNIDADE_MEDIDA column overrides the product's unit.
    in.unidadeProduto = r.findField(QStringLiteral("CODIGO_UNIDADE_MEDIDA"))
                            ? r.value(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).toString()
                            : p.unidadeMedida;
    in.unidadeFaturamento = p.unidadeFaturamento;
    in.pesoUnitario = p.pesoLiquido;
    in.quantidadeEmbalagem = p.quantidadeEmbalagem;
    in.quantidade = edtQuantidade->Value();
    in.valorUnitario = edtValorUnitario->Value();

    const std::optional<double> peso = pesoExibido(in);
    const bool quilos = in.unidadeLinha == QLatin1String("KG");
    // The average weight is hidden when selling by the kilo, and it shows empty text when
    // pesoExibido gives no value.
    lblPesoMedioDescricao->setVisible(!quilos);
    lblPesoMedio->setVisible(!quilos);
    lblPesoMedio->setText(peso ? Fmt::number(*peso, 3) : QString());

    const double total = totalItem(in);
    edtValorTotal->setValue(total);
    // The total is written back whenever the dataset is open or editing, putting the row into edit
    // mode first if needed.
    if (r.isEditing() || r.isActive()) {
        ensureEdit();
        r.setValue(FieldValorTotal, total);
    }
    // Holds the product's net weight for calculaPrecoMinimoItem, which reads it right after
    // calling this method.
    FPesoMedio = p.pesoLiquido;
}

double TF_TelemarketingPedidoItem::calculaPrecoMinimoItem()
{
    calculaTotalItem();
    // The totals are refreshed first, so FPesoMedio and the row's total match the typed values
    // before OrderItems computes the minimum price.
    return m_items.calculaPrecoMinimoItem(row(), edtQuantidade->Value(), FPesoMedio, campanhaSelecionada);
}

void TF_TelemarketingPedidoItem::AtualizarEstoqueVendas()
{
    DataSet &r = row();
    // The query is closed and opened again for each call, because the parameters change with the
    // row.
    Q_EstoqueVendas->close();
    // Company, campaign and product of the row; a catalogue without an ID_CAMPANHA_FIFO column
    // queries campaign 0.
    Q_EstoqueVendas->setParamsFrom({{QStringLiteral("codigo_empresa"), m_items.empresa},
                                    {QStringLiteral("id_campanha_fifo"), r.findField(QStringLiteral("ID_CAMPANHA_FIFO"))
                                                                            ? r.value(QStringLiteral("ID_CAMPANHA_FIFO"))
                                                                            : QVariant(0)},
                                    {QStringLiteral("sequencial_produto"), r.value(QStringLiteral("SEQUENCIAL_PRODUTO"))}});
    Q_EstoqueVendas->open();
    // With no stock row both labels are emptied; otherwise units are shown with no decimals and
    // weight with three.
    const bool any = !Q_EstoqueVendas->isEmpty();
    lblQtdeUnidade->setText(any ? Fmt::number(Q_EstoqueVendas->value(QStringLiteral("QTDE_DISPONIVEL_PRODUCAO")).toDouble(), 0)
                                : QString());
    lblQtdePeso->setText(any ? Fmt::formatFloat(QStringLiteral("#,###,###,##0.000"),
                                                Q_EstoqueVendas->value(QStringLiteral("PESO_DISPONIVEL_PRODUCAO")).toDouble())
                             : QString());
}

void TF_TelemarketingPedidoItem::edtQuantidadeEnter()
{
    // The row's quantity on entering is the baseline that edtQuantidadeExit compares with.
    FQuantidadeOLD = row().value(FieldQuantidade).toDouble();
}

void TF_TelemarketingPedidoItem::edtQuantidadeExit()
{
    DataSet &r = row();
    ensureEdit();
    // The typed quantity and price go into the row first, so the minimum-price calculation sees
    // them.
    const double quantidade = edtQuantidade->Value();
    r.setValue(FieldQuantidade, quantidade);
    r.setValue(FieldValorUnitario, edtValorUnitario->Value());
    const double proposto = calculaPrecoMinimoItem();
    // proposedPriceReplaces decides from the typed price, the new and old quantities and the mix
    // whether the proposed minimum overwrites the price in both the edit and the row.
    if (proposedPriceReplaces(edtValorUnitario->Value(), quantidade, FQuantidadeOLD, m_items.mix)) {
        edtValorUnitario->setValue(proposto);
        r.setValue(FieldValorUnitario, proposto);
    }
    calculaTotalItem();
    // The next exit compares with this quantity, even if no focus-in event came in between.
    FQuantidadeOLD = quantidade;
}

void TF_TelemarketingPedidoItem::edtValorUnitarioExit()
{
    ensureEdit();
    row().setValue(FieldValorUnitario, edtValorUnitario->Value());
    calculaTotalItem();
}

void TF_TelemarketingPedidoItem::rgTipoDeMedidaClick()
{
    DataSet *edicao = m_items.dm.CDS_ItemPedidoEdicao;
    // When the item-edit dataset is in edit mode, its measure description follows the choice:
    // Unidade or Peso.
    if (edicao && edicao->isActive() && edicao->isEditing())
        edicao->setValue(QStringLiteral("DESC_TIPO_UNIDADE_MEDIDA"),
                         rbUnidade->isChecked() ? QStringLiteral("Unidade") : QStringLiteral("Peso"));
    ensureEdit();
    row().setValue(FieldTipoMedida, unidade());
    // Changing the measure clears the quantity in both the row and the edit, since the old number
    // was counted in the other measure.
    row().setValue(FieldQuantidade, QVariant());
    rgTipoDeMedidaExit();
    edtQuantidade->clear();
    calculaTotalItem(); // the weight and total of the new unit
}

void TF_TelemarketingPedidoItem::rgTipoDeMedidaExit()
{
    // UN allows whole numbers only, e.g. 12; KG allows three decimals, e.g. 12.345.
    edtQuantidade->setDecimals(unidade() == QLatin1String("UN") ? 0 : 3);
}

void TF_TelemarketingPedidoItem::edtCodigoProdutoExit()
{
    // A read-only code (fixed product) or a blank one has nothing to look up.
    if (edtCodigoProduto->isReadOnly() || edtCodigoProduto->text().trimmed().isEmpty())
        return;
    DataSet &r = row();
    // Pending edits of the current row are dropped before the cursor moves to another product.
    if (r.isEditing())
        r.cancel();
    // The catalogue's filter is lifted for the search so that any product can be found; on a miss
    // the filter is restored, the focus returns to the code and the handler aborts silently.
    const Filter remembered = r.filter();
    const bool wasFiltered = r.isFiltered();
    r.setFiltered(false);
    const QString codigo = edtCodigoProduto->text().trimmed();
    if (!r.locate(FieldCodigoProduto, codigo)) {
        r.setFilter(remembered);
        r.setFiltered(wasFiltered);
        edtCodigoProduto->setFocus();
        throw SilentAbort{};
    }
    const QVariant key = r.value(QStringLiteral("SEQUENCIAL_PRODUTO"));
    // When the catalogue was filtered, the old filter is widened with an OR on the found
    // SEQUENCIAL_PRODUTO so the chosen product stays visible, and the cursor is placed on it again
    // after refiltering.
    if (wasFiltered) {
        r.setFilter(remembered || Filter::eq(QStringLiteral("SEQUENCIAL_PRODUTO"), key));
        r.setFiltered(true);
        r.locate(QStringLiteral("SEQUENCIAL_PRODUTO"), key);
    }
    r.edit();
    showRow();
    // A product without a positive price gets the proposed minimum price.
    if (r.value(FieldValorUnitario).toDouble() <= 0) {
        const double proposto = calculaPrecoMinimoItem();
        r.setValue(FieldValorUnitario, proposto);
        edtValorUnitario->setValue(proposto);
    }
    AtualizarEstoqueVendas();
}

void TF_TelemarketingPedidoItem::dbmObservacoesExit()
{
    ensureEdit();
    row().setValue(FieldObservacoes, dbmObservacoes->toPlainText());
    // Leaving the observation with a positive quantity and a positive price stores the item at
    // once, as Grava would.
    if (edtQuantidade->Value() > 0 && edtValorUnitario->Value() > 0)
        B_GravaClick();
}

void TF_TelemarketingPedidoItem::B_GravaClick()
{
    DataSet &r = row();
    // what is typed counts
    ensureEdit();
    r.setValue(FieldQuantidade, edtQuantidade->Value());
    r.setValue(FieldValorUnitario, edtValorUnitario->Value());
    r.setValue(FieldObservacoes, dbmObservacoes->toPlainText());
    if (r.value(FieldTipoMedida).toString().isEmpty())
        r.setValue(FieldTipoMedida, unidade());
    // The row is posted and then reopened for edit before the checks, so a refusal leaves what was
    // typed in the row while the dialog stays open.
    r.post();
    r.edit();
    calculaTotalItem();
    // checkGrava gets both the raw texts and their parsed values; on a refusal the result's kind
    // picks an error box or a warning box, and its focus picks the field to return to.
    if (auto refusal = checkGrava(edtQuantidade->text(), TNumEdit::valueFromText(edtQuantidade->text()),
                                  edtValorUnitario->text(), TNumEdit::valueFromText(edtValorUnitario->text()))) {
        // an item the checks refuse is not saved
        if (refusal->kind == BoxKind::Error)
            Dialogs::error(refusal->message);
        else
            Dialogs::warning(refusal->message);
        (refusal->focus == Focus::Quantity ? static_cast<QWidget *>(edtQuantidade) : edtValorUnitario)->setFocus();
        throw SilentAbort{};
    }
    // gravar becomes true only on this path, before accept() closes the dialog.
    gravar = true;
    accept();
}

void TF_TelemarketingPedidoItem::done(int result)
{
    // While closing, eventFilter skips the focus-out handlers of the controls that lose focus.
    m_closing = true;
    // Any close other than Accepted, e.g. Escape or Sair, reports that nothing was stored.
    if (result != QDialog::Accepted)
        gravar = false;
    if (DS_TempItem && DS_TempItem->isActive() && DS_TempItem->isEditing()) {
        if (DS_TempItem->value(FieldQuantidade).toDouble() == 0)
            DS_TempItem->setValue(FieldQuantidade, 0.0);
        if (DS_TempItem->value(FieldValorUnitario).toDouble() == 0)
            DS_TempItem->setValue(FieldValorUnitario, 0.0);
        // precoMinimoChanged runs only while the row is active and in edit mode.
        if (precoMinimoChanged)
            precoMinimoChanged();
    }
    TCF_DetailGrid7::done(result);
    m_closing = false;
}

bool TF_TelemarketingPedidoItem::eventFilter(QObject *watched, QEvent *event)
{
    // Focus-in matters only for the quantity. The focus-out handlers of the four edits run inside
    // Dialogs::guarded, and every event still goes on to the base class.
    if (event->type() == QEvent::FocusIn && watched == edtQuantidade) {
        edtQuantidadeEnter();
    } else if (event->type() == QEvent::FocusOut && !m_closing) {
        if (watched == edtQuantidade)
            Dialogs::guarded([this] { edtQuantidadeExit(); });
        else if (watched == edtValorUnitario)
            Dialogs::guarded([this] { edtValorUnitarioExit(); });
        else if (watched == edtCodigoProduto)
            Dialogs::guarded([this] { edtCodigoProdutoExit(); });
        else if (watched == dbmObservacoes)
            Dialogs::guarded([this] { dbmObservacoesExit(); });
    }
    return TCF_DetailGrid7::eventFilter(watched, event);
}
