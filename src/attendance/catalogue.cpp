/*
 * Holds the attendance catalogue's rules and the Catalogue class that applies them to the
 * price-query set of the order data module. The free functions in CatalogueRules have no data
 * access: the box states, the search filter, the price band and unit price, and the cell colours.
 * Catalogue uses them on the current catalogue row and on the order row. It filters the grid by
 * the boxes, checks and saves the intended quantity, and prices and confirms a product before
 * posting. Refusals show a notice and throw SilentAbort.
 */
#include "attendance/catalogue.h"

#include "attendance/attendancesession.h"
#include "dataset/dataset.h"
#include "frame/errors.h"
#include "frame/helpers.h"
#include "frame/notices.h"
#include "frame/session.h"
#include "frame/sqlres.h"
#include "orders/TDMTelemarketing.h"

#include <QSet>
#include <algorithm>
#include <QSqlQuery>

namespace CatalogueRules {

Boxes todosClicked(Boxes b)
{
    b.box.fill(false);
    if (!b.todos) {
        b.box[PedidoAtual] = true;
        b.box[UltimaCompra] = true;
        b.box[Cortes] = true;
    }
    return b;
}

Boxes boxClicked(Boxes b)
{
    b.todos = std::none_of(b.box.begin(), b.box.end(), [](bool on) { return on; });
    return b;
}

Filter searchFilter(SearchOption option, const QString &typed, const QStringList &descricoes)
{
    const QString text = typed.trimmed();
    // An empty text or "0" gives a default Filter, which narrows nothing.
    if (text.isEmpty() || text == QLatin1String("0"))
        return {};
    if (option == SearchOption::Codigo) {
        bool ok = false;
        const double code = text.toDouble(&ok);
        // a text that is no number matches no code
        return ok ? Filter::eq(QStringLiteral("CODIGO_PRODUTO"), code)
                  : Filter::in(QStringLiteral("CODIGO_PRODUTO"), {});
    }
    const QString field = QStringLiteral("DESCRICAO");
    // Without wildcards the search is a LIKE on "%text%", so typing "mola" matches any description
    // holding it.
    if (!text.contains(QLatin1Char('%')) && !text.contains(QLatin1Char('_')))
        return Filter::like(field, QLatin1Char('%') + text + QLatin1Char('%'));
    // a pattern would read "%" and "_" as wildcards: name the descriptions that hold the text
    QVariantList iguais;
    QSet<QString> vistos;
    // Descriptions that hold the text literally, ignoring case, are each listed once. For example
    // "50%" matches "DISCO 50% OFF" but not "DISCO 500".
    for (const QString &d : descricoes) {
        if (d.contains(text, Qt::CaseInsensitive) && !vistos.contains(d)) {
            vistos.insert(d);
            iguais << d;
        }
    }
    return Filter::in(field, iguais);
}

// Returns a band from 1 to 6. Band k is left while the quantity exceeds limit k and band k+1 has a
// title. With limits 10 and 20 and titles on the first three bands, 15 passes 10 and stops at 20,
// giving band 2. A null limit or a missing next title ends the search.
int faixa(const std::array<QVariant, 6> &faixas, const std::array<QVariant, 6> &titulos, double quantidade)
{
    int k = 1;
    while (k < 6 && !faixas[k - 1].isNull() && quantidade > faixas[k - 1].toDouble() && !titulos[k].isNull())
        ++k;
    return k;
}

double precoUnitarioPadrao(bool mix, double preco, double precoFaixa, double precoPromocional)
{
    // A promotional price above zero caps the price. Without mix, price 12 and promotion 10 give
    // 10; a promotion of 0 leaves 12.
    double p = mix ? precoFaixa : preco;
    if (precoPromocional > 0 && p > precoPromocional)
        p = precoPromocional;
    return p;
}

const QColor SelectedBackground(0x0A, 0x24, 0x6A);

namespace {
bool semQuantidade(const QVariant &q)
{
    // A blank, null, invalid or zero quantity all count as none.
    return q.isNull() || !q.isValid() || q.toString().trimmed().isEmpty() || q.toDouble() == 0;
}
} // namespace

// A selected cell always gets the selection colour as its second colour. Its first colour is
// white, except on an empty order column. Unselected cells get no second colour. The order column
// is gray when empty and yellow when filled; other columns are blue when filled. Empty ones are
// black, or dark green with a promotional price, while weight is available, and red otherwise.
CellPaint pinta(bool selected, bool pedidoColumn, const QVariant &quantidade, double pesoDisponivel,
                const QVariant &precoPromocional)
{
    const bool vazio = semQuantidade(quantidade);
    if (selected)
        return {pedidoColumn && vazio ? SelectedBackground : QColor(Qt::white), SelectedBackground};
    if (pedidoColumn)
        return {vazio ? QColor(Qt::gray) : QColor(Qt::yellow), {}};
    if (!vazio)
        return {QColor(Qt::blue), {}};
    if (pesoDisponivel > 0)
        return {precoPromocional.isNull() ? QColor(Qt::black) : QColor(Qt::darkGreen), {}};
    return {QColor(Qt::red), {}};
}

QString msgQuantidadePretendida()
{
    // "\r" separates the lines of the notice.
    return QStringLiteral("Atenção!\rNão foi informado a \"Quantidade Pretendida\"\r");
}

QString msgQuantidadeEmbalagem(const QString &descricao)
{
    return QStringLiteral("Atenção!\rNão foi informado a \"Quantidade de Peças por Embalagem\" do produto ") + descricao
        + QStringLiteral("\rVerfique no cadastro de \"Produto\", Aba Geral, sub-Aba Expedição o campo \"Qde Peças "
                         "Embalagem\"\r");
}

QString msgCondicaoInvalida()
{
    return QStringLiteral(
        "Atenção!\rCondição de Pagamento inválida ou não informada no cadastro de clientes.\rVerfique a condição de "
        "pagamento relacionada ao campo Situação no cadastro de Entidades - Clientes - Aba Dados Pessoais\rEsta "
        "condição de pagamento deve ter pelo menos uma parcelada cadastrada");
}

} // namespace CatalogueRules

using namespace CatalogueRules;

namespace {

const SqlFolder stmt("attendance");

const QString kProduto = QStringLiteral("SEQUENCIAL_PRODUTO");

} // namespace

Catalogue::Catalogue(TDMTelemarketing &dm, AttendanceSession &session) : m_dm(dm), m_session(session) {}

void Catalogue::aplicaFiltroProdutos()
{
    // Nothing is filtered until the catalogue is open.
    DataSet *cat = m_dm.CDS_ConsultaPrecos;
    if (!cat->isActive())
        return;
    cat->setFiltered(false);
    if (boxes.todos)
        return;
    const int fProduto = cat->fieldByName(kProduto)->index();
    QList<double> lista;
    QSet<double> naLista;
    // Keeps each product once, in the order it was first found.
    auto adiciona = [&](double produto) {
        if (!naLista.contains(produto)) {
            naLista.insert(produto);
            lista << produto;
        }
    };
    const auto &b = boxes.box;
    if (b[PedidoAtual] || b[Promocoes] || b[Cortes] || b[UltimaCompra]) {
        auto col = [&](const char *name) { return cat->fieldByName(QLatin1String(name))->index(); };
        const int fQtde = col("QUANTIDADE"), fPromo = col("PROMOCOES"), fCortes = col("CORTES"),
                  fQtdeUltima = col("QUANTIDADE_ITEM_ULTIMA"), fPesoUltima = col("PESO_ITEM_ULTIMA");
        for (int r = 0; r < cat->recordCount(); ++r) {
            auto v = [&](int f) { return cat->rowValue(r, f).toDouble(); };
            // A row enters when any ticked box matches its own column. A last purchase counts by
            // quantity or by weight.
            const bool entra = (b[PedidoAtual] && v(fQtde) > 0) || (b[Promocoes] && v(fPromo) > 0)
                               || (b[Cortes] && v(fCortes) > 0)
                               || (b[UltimaCompra] && (v(fQtdeUltima) > 0 || v(fPesoUltima) > 0));
            if (entra)
                adiciona(v(fProduto));
        }
    }
    QVariantList comprados;
    if (b[JaComprados] || b[NuncaComprados]) {
        // The client's purchased products are read afresh for the desk's company each time either
        // purchase box is ticked.
        DataSet *q = m_dm.Q_ItensComprados;
        q->close();
        q->setParamsFrom({{QStringLiteral("CODIGO_CLIENTE"), m_session.context.codigo_cliente},
                          {QStringLiteral("CODIGO_EMPRESA"), m_session.empresa}});
        q->open();
        for (q->first(); !q->eof(); q->next())
            comprados << q->value(kProduto).toDouble();
        if (b[JaComprados]) {
            for (const QVariant &p : comprados)
                adiciona(p.toDouble());
        }
    }
    if (b[NuncaComprados]) {
        // An empty purchase list becomes -1, so the NOT IN filter is never built on an empty list.
        if (comprados.isEmpty())
            comprados << -1.0;
        BoundFilter nunca(!Filter::in(kProduto, comprados), cat->fields());
        std::vector<quint8> passa;
        cat->matchRows(nunca, passa);
        for (int r = 0; r < cat->recordCount(); ++r) {
            if (passa[size_t(r)])
                adiciona(cat->rowValue(r, fProduto).toDouble());
        }
    }
    QVariantList chaves;
    chaves.reserve(lista.size());
    for (double p : lista)
        chaves << p;
    // An empty selection filters on -1 rather than on an empty list.
    cat->setFilter(Filter::in(kProduto, chaves.isEmpty() ? QVariantList{-1.0} : chaves));
    cat->setFiltered(true);
}

Filter Catalogue::filtraGradeProdutos(SearchOption option, const QString &text) const
{
    DataSet *cat = m_dm.CDS_ConsultaPrecos;
    QStringList descricoes;
    const QString t = text.trimmed();
    // The descriptions are collected only when searchFilter will need them, that is for a
    // description search with a wildcard on an open catalogue.
    if (option == SearchOption::Descricao && cat->isActive()
        && (t.contains(QLatin1Char('%')) || t.contains(QLatin1Char('_')))) {
        const int f = cat->fieldByName(QStringLiteral("DESCRICAO"))->index();
        for (int r = 0; r < cat->recordCount(); ++r)
            descricoes << cat->rowValue(r, f).toString();
    }
    return searchFilter(option, text, descricoes);
}

int Catalogue::faixaAtual(double quantidade) const
{
    DataSet *cat = m_dm.CDS_ConsultaPrecos;
    // Band 1 is returned when there is no current row to read limits from.
    if (!cat->isActive() || cat->isEmpty())
        return 1;
    std::array<QVariant, 6> faixas, titulos;
    for (int k = 0; k < 6; ++k) {
        faixas[k] = cat->value(QStringLiteral("FAIXA%1").arg(k + 1));
        titulos[k] = cat->value(QStringLiteral("TITULO_FAIXA%1").arg(k + 1));
    }
    return faixa(faixas, titulos, quantidade);
}

void Catalogue::verificaQuantidadePretendida(bool editVisible, double quantidade) const
{
    // The check applies only in mix negotiation while the quantity editor shows. The "!(> 0)" test
    // also refuses zero and negative values.
    if (editVisible && m_session.negotiation.mix && !(quantidade > 0)) {
        Notices::atencao(msgQuantidadePretendida());
        throw SilentAbort{};
    }
}

bool Catalogue::pedidoGravado() const
{
    DataSet *p = m_dm.CDS_Pedido;
    // Without an order row, key 0 is asked. The order counts as saved when the query returns any
    // row.
    const double pedido = p->isActive() && !p->isEmpty() ? p->value(QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble() : 0;
    return execSql(stmt("q_pedido_gravado"), {{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido}}).next();
}

void Catalogue::gravaQuantidadePretendida(double quantidade)
{
    DataSet *p = m_dm.CDS_Pedido;
    if (!p->isEditing())
        p->edit();
    // In mix the order is marked not closed. A non-positive quantity keeps the previous one.
    // Outside mix both fields are emptied.
    if (m_session.negotiation.mix) {
        p->setValue(QStringLiteral("FECHADO"), 0);
        if (quantidade > 0)
            p->setValue(QStringLiteral("QUANTIDADE_PREVISTA"), quantidade);
    } else {
        p->setValue(QStringLiteral("FECHADO"), QVariant());
        p->setValue(QStringLiteral("QUANTIDADE_PREVISTA"), QVariant());
    }
    // Posting saves the values. Editing again leaves the order in edit for the rest of the
    // attendance.
    p->post();
    p->edit();
}

void Catalogue::incluiProdutoCatalogo(double quantidadePretendida, const std::function<bool()> &dialog)
{
    DataSet *cat = m_dm.CDS_ConsultaPrecos;
    if (!cat->isActive() || cat->isEmpty())
        return;
    QSqlQuery q = execSql(stmt("q_produto_embalagem"), {{kProduto, cat->value(kProduto)}});
    // A product sold by "UN" must have a positive pieces-per-package value before it can enter.
    if (q.next() && q.value(0).toString() == QLatin1String("UN") && !(q.value(1).toDouble() > 0)) {
        Notices::atencao(msgQuantidadeEmbalagem(cat->value(QStringLiteral("DESCRICAO")).toString()));
        throw SilentAbort{};
    }
    if (m_session.negotiation.mix && !(quantidadePretendida > 0)) {
        Notices::atencao(msgQuantidadePretendida());
        throw SilentAbort{};
    }
    cat->edit();
    // An item without a unit price gets the default one, from the band of the intended quantity in
    // mix.
    if (!(cat->value(QStringLiteral("VALOR_UNITARIO")).toDouble() > 0)) {
        const int k = faixaAtual(quantidadePretendida);
        const double preco = precoUnitarioPadrao(
            m_session.negotiation.mix, cat->value(QStringLiteral("PRECO")).toDouble(),
            cat->value(QStringLiteral("PRECO_FAIXA%1").arg(k)).toDouble(),
            cat->value(QStringLiteral("PRECO_PROMOCIONAL")).toDouble());
        cat->setValue(QStringLiteral("VALOR_UNITARIO"), preco);
    }
    const bool tinhaQuantidade = cat->value(QStringLiteral("QUANTIDADE")).toDouble() > 0;
    // A missing dialog counts as a refusal.
    const bool gravar = dialog && dialog();
    // A refusal clears price and quantity only for a product that was not yet in the order. A
    // product already in the order keeps its values.
    if (!gravar && !tinhaQuantidade) {
        if (!cat->isEditing()) // a refused item posted the row
            cat->edit();
        cat->setValue(QStringLiteral("VALOR_UNITARIO"), 0);
        cat->setValue(QStringLiteral("QUANTIDADE"), 0);
    }
    if (cat->isEditing())
        cat->post();
    // The credit panel follows every inclusion, whether accepted or refused.
    m_session.atualizaLimiteCredito();
}

void Catalogue::cancelaEdicoes()
{
    // Pending edits of the item sets and the catalogue are dropped. Missing, closed or browsing
    // sets are skipped.
    for (DataSet *ds : {m_dm.CDS_Item, m_dm.CDS_ItemPedidoEdicao, m_dm.CDS_TempItemPedido, m_dm.CDS_ConsultaPrecos}) {
        if (ds && ds->isActive() && ds->isEditing())
            ds->cancel();
    }
}
