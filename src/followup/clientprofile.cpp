/*
 * Gathers and shapes what a client's profile shows, through a TDMTelemarketing data module that
 * each ClientProfile owns. carrega stores the client, the company and the head-office tax number,
 * then reopens the last purchases, the financial and network sets, the titles, the credit data,
 * the blocks, the occurrences and the client row. Later calls such as reabreTitulos and
 * abreUltimasCompras read the stored client and company, so carrega must run first. The
 * description filter works on the loaded last purchases. The static helpers map a situation to a
 * text colour and lay a value over a mask, and chartBars turns one chart query into labelled
 * values.
 */
#include "followup/clientprofile.h"
#include "frame/taxid.h"

#include "dataset/dataset.h"
#include "frame/helpers.h"
#include "orders/TDMTelemarketing.h"

#include <QSet>
#include <QVariantMap>

namespace {

// Parameter names shared by most of the reopen calls below.
const QString kCliente = QStringLiteral("CODIGO_CLIENTE");
const QString kEmpresa = QStringLiteral("CODIGO_EMPRESA");

} // namespace

// The data module is created per profile, so every set reached through dm() belongs to this
// profile alone.
ClientProfile::ClientProfile(QObject *parent) : QObject(parent), m_dm(std::make_unique<TDMTelemarketing>()) {}

// Defined here, where TDMTelemarketing's full type is included, so the unique_ptr can destroy it.
ClientProfile::~ClientProfile() = default;

void ClientProfile::carrega(double codigoCliente, int quantidade, double codigoEmpresa, const QString &cnpj,
                            const QString &cnpjMatriz, bool liquidados, bool abertos)
{
    // Stored before the calls below, because abreUltimasCompras and reabreTitulos take the client
    // and company from these members, not from arguments.
    m_cliente = codigoCliente;
    m_empresa = codigoEmpresa;
    m_cnpjMatriz = cnpjMatriz;
    TDMTelemarketing &dm = *m_dm;
    abreUltimasCompras(quantidade);
    dm.CDS_Financeiro->reopen({{kCliente, codigoCliente}, {kEmpresa, codigoEmpresa}});
    dm.CDS_FinanceiroRede->reopen({{kCliente, codigoCliente}, {kEmpresa, codigoEmpresa}});
    reabreTitulos(liquidados, abertos);

    // The credit set stays closed while keyed lists 1 and 19 are rebuilt, and opens only once they
    // hold this client's codes.
    dm.CDS_DadosCredito->close();
    LimpaClausulaIn(1);
    InsereClausulaIn(1, codigoCliente);
    LimpaClausulaIn(19);
    // For a network, list 19 gets every client code the head-office query returns; for example,
    // three branches under one head office give three codes. Otherwise it holds this client alone.
    if (rede()) {
        // The head-office number is trimmed to match rede(), which treats a number of spaces only
        // as no network.
        dm.Q_MatrizFilial->reopen({{QStringLiteral("CGC"), cnpj}, {QStringLiteral("CGC_MATRIZ"), cnpjMatriz.trimmed()}});
        QList<double> clientes;
        for (dm.Q_MatrizFilial->first(); !dm.Q_MatrizFilial->eof(); dm.Q_MatrizFilial->next())
            clientes << dm.Q_MatrizFilial->value(kCliente).toDouble();
        InsereClausulaInNumeros(19, clientes);
    } else {
        InsereClausulaIn(19, codigoCliente);
    }
    dm.CDS_DadosCredito->open();

    dm.CDS_Bloqueio->reopen({{kCliente, codigoCliente}});
    dm.CDS_Ocorrencias->reopen({{QStringLiteral("codigo_cliente"), codigoCliente}});
    dm.CDS_Cliente->reopen({{kCliente, codigoCliente}, {kEmpresa, codigoEmpresa}});
}

QString ClientProfile::tituloLimite() const
{
    // Follows rede(): a head-office number of spaces only gives the client's title.
    return rede() ? QStringLiteral("Limite Crédito - Rede") : QStringLiteral("Limite Crédito - Cliente");
}

void ClientProfile::abreUltimasCompras(int qtd)
{
    // Kept so qtd() reports the current count, for example 0 after listarTodasAsCompras.
    m_qtd = qtd;
    // Drops a filter left by aplicaFiltroDescricao, so the reopened list starts unfiltered. The
    // order key is always passed as 0.
    m_dm->CDS_UltimasCompras->clearFilter();
    m_dm->CDS_UltimasCompras->reopen(
           {{kCliente, m_cliente}, {QStringLiteral("QTD"), qtd}, {QStringLiteral("SEQUENCIAL_PEDIDO"), 0}});
    m_dm->CDS_UltimasCompras->first();
}

void ClientProfile::reabreTitulos(bool liquidados, bool abertos)
{
    // The two settlement switches go to the query as 1 or 0.
    m_dm->CDS_TitulosReceber->reopen({{kCliente, m_cliente},
                                      {kEmpresa, m_empresa},
                                      {QStringLiteral("LIQUIDADOS"), liquidados ? 1 : 0},
                                      {QStringLiteral("ABERTOS"), abertos ? 1 : 0}});
}

bool ClientProfile::corteAutomatico() const
{
    // Reopened on every call with the session's company from RetornaEmpresa, not the profile's
    // m_empresa. An empty result gives false, and only the value 1 turns the cut on.
    DataSet *p = m_dm->Q_ParametrosVendas;
    p->reopen({{kEmpresa, RetornaEmpresa()}});
    return !p->isEmpty() && p->value(QStringLiteral("CORTE_AUTOMATICO_PEDIDO")).toInt() == 1;
}

QString ClientProfile::mascaraCpfCnpj() const
{
    DataSet *c = m_dm->CDS_Cliente;
    // An empty mask is returned when the client set is closed or empty, and also when the entity
    // type is neither J nor F.
    if (!c->isActive() || c->isEmpty())
        return {};
    const QString tipo = c->value(QStringLiteral("TIPO_ENTIDADE")).toString();
    if (tipo == QLatin1String("J"))
        return BuscaConfigVanto(QStringLiteral("MASCARA_CNPJ")).toString();
    if (tipo == QLatin1String("F"))
        return BuscaConfigVanto(QStringLiteral("MASCARA_CPF")).toString();
    return {};
}

Filter ClientProfile::filtroDescricao(const QString &text) const
{
    // Both "" and "0" give a default Filter, so no row is narrowed by the text.
    if (text.isEmpty() || text == QLatin1String("0"))
        return {};
    // the descriptions that hold the text, taken from the loaded rows: what is
    // typed is compared as it is, never read as a pattern
    DataSet *ds = m_dm->CDS_UltimasCompras;
    const QString field = QStringLiteral("DESCRICAO_PRODUTO");
    // Each distinct description is tested once, so matches never repeats one. Example: rows "Arroz
    // 5kg", "Arroz 5kg" and "Feijão" with the text "arroz" give only "Arroz 5kg", because the test
    // ignores case.
    QSet<QString> seen;
    QVariantList matches;
    // With the set closed no row is read, and the filter is built from an empty list.
    if (ds->isActive()) {
        const int col = ds->fieldByName(field)->index();
        for (int r = 0; r < ds->recordCount(); ++r) {
            const QString d = ds->rowValue(r, col).toString();
            if (!seen.contains(d)) {
                seen.insert(d);
                if (d.contains(text, Qt::CaseInsensitive))
                    matches << d;
            }
        }
    }
    return Filter::in(field, matches);
}

void ClientProfile::aplicaFiltroDescricao(const QString &text)
{
    DataSet *ds = m_dm->CDS_UltimasCompras;
    // Nothing is filtered on a closed set.
    if (!ds->isActive())
        return;
    // The old filter is cleared before the new one is set, and filtering is switched on only after
    // that.
    ds->clearFilter();
    ds->setFilter(filtroDescricao(text));
    ds->setFiltered(true);
}

QColor ClientProfile::corSituacao(const QString &situacao)
{
    // Exact texts are checked in this order. Only "Faturado" is matched as a substring, so any
    // situation holding it, such as "Faturado Parcial", is black. An unknown text gives an invalid
    // QColor.
    if (situacao == QLatin1String("Pendente"))
        return QColor(30, 144, 255);
    if (situacao == QLatin1String("Incompleto"))
        return Qt::red;
    if (situacao == QStringLiteral("Em Expedição"))
        return QColor(60, 179, 113);
    if (situacao == QLatin1String("Expedido"))
        return QColor(0, 128, 0);
    if (situacao == QLatin1String("Aprovado"))
        return Qt::blue;
    if (situacao == QLatin1String("Cancelado"))
        return QColor(140, 0, 140);
    if (situacao.contains(QLatin1String("Faturado")))
        return Qt::black;
    if (situacao == QLatin1String("Reprovado"))
        return QColor(255, 111, 40);
    return {};
}

QString ClientProfile::aplicaMascara(const QString &value, const QString &mask)
{
    // Delegates wholly to TaxId::formatted.
    return TaxId::formatted(value, mask);
}

QList<QPair<QString, double>> ClientProfile::chartBars(Chart chart)
{
    DataSet *ds = nullptr;
    // The two month charts call ClausulaInGraficos before their query is reopened; the product
    // chart does not.
    switch (chart) {
    case Chart::FaturamentoMes:
        m_dm->ClausulaInGraficos();
        ds = m_dm->Q_GraficoFaturamento;
        break;
    case Chart::PesoMes:
        m_dm->ClausulaInGraficos();
        ds = m_dm->Q_GraficoProdutoMes;
        break;
    case Chart::Produtos:
        ds = m_dm->Q_GraficoProdutos;
        break;
    }
    // Every chart is reopened with the session's company.
    ds->reopen({{QStringLiteral("codigo_empresa"), RetornaEmpresa()}});
    QList<QPair<QString, double>> bars;
    bool algumValor = false;
    for (ds->first(); !ds->eof(); ds->next()) {
        if (chart == Chart::Produtos) {
            // The product chart keeps at most 20 bars, and the rows after the twentieth are not
            // read.
            if (bars.size() == 20)
                break;
            bars.append({ds->value(QStringLiteral("DESCRICAO_GRAFICO")).toString(),
                         ds->value(QStringLiteral("PESO_GRAFICO")).toDouble()});
        } else {
            const double v = ds->value(QStringLiteral("VALOR")).toDouble();
            bars.append({ds->value(QStringLiteral("LABEL")).toString(), v});
            // Only a positive month value counts, so months that are all zero or negative leave
            // the chart empty.
            algumValor = algumValor || v > 0;
        }
    }
    // a month chart shows only when some month has a value
    if (chart != Chart::Produtos && !algumValor)
        bars.clear();
    return bars;
}
