/*
 * Keeps the two datasets of the registry review and runs the checks over them: one lists the
 * companies for an order's client and representative, the other the order's clients under the
 * current company's representative. abre must come first, since it stores the order that
 * abreClientes and the blocking read. consultar walks the ticked rows, asks a lookup for each
 * eligible one, writes its verdict to the database and then to the row, and stops at the first
 * query without verdict; recontar then derives the two counters the window exposes.
 */
#include "registry/sintegrareview.h"
#include "dataset/dataset.h"
#include "frame/helpers.h"
#include "frame/notices.h"
#include "frame/session.h"
#include "frame/sqlres.h"
#include "frame/transaction.h"

SintegraReview::SintegraReview(QObject *parent)
    : QObject(parent)
{
    m_zorodidu = new DataSet(QStringLiteral("CDS_Zorodidu"), this);
    m_zorodidu->setSql(sqlStatement(QStringLiteral("registry/q_zorodidu")));
    m_clientes = new DataSet(QStringLiteral("CDS_Clientes"), this);
    m_clientes->setSql(sqlStatement(QStringLiteral("registry/q_clientes")));
}

void SintegraReview::abre(const PedidoSintegra &pedido)
{
    m_pedido = pedido;
    consultou = 0;
    habilitados = 0;
    m_zorodidu->close();
    m_zorodidu->setNumber(QStringLiteral("CODIGO_CLIENTE"), pedido.codigoCliente);
    m_zorodidu->setNumber(QStringLiteral("CODIGO_REPRESENTANTE"), pedido.codigoRepresentante);
    m_zorodidu->open();
    // Moving to the first company lets abreClientes read that company's representative.
    m_zorodidu->first();
    abreClientes();
}

void SintegraReview::abreClientes()
{
    m_clientes->close();
    m_clientes->setNumber(QStringLiteral("SEQUENCIAL_PEDIDO"), m_pedido.sequencialPedido);
    // With no company the representative parameter is 0 instead of a read from an empty dataset.
    m_clientes->setNumber(QStringLiteral("codigo_representante"),
                          m_zorodidu->isEmpty() ? 0 : m_zorodidu->value(QStringLiteral("CODIGO_REPRESENTANTE")).toDouble());
    m_clientes->open();
}

void SintegraReview::setRow(const QString &field, const QVariant &value)
{
    m_clientes->edit();
    m_clientes->setValue(field, value);
    m_clientes->post();
}

void SintegraReview::marcaTodos(bool marcar)
{
    if (!m_clientes->isActive())
        return;
    // Controls are detached while every row is edited and posted, so bound widgets do not follow
    // each move; the earlier record number is restored afterwards.
    m_clientes->disableControls();
    const int at = m_clientes->recNo();
    for (m_clientes->first(); !m_clientes->eof(); m_clientes->next())
        setRow(QStringLiteral("CONSULTAR"), marcar ? 1 : 0);
    m_clientes->moveTo(at);
    m_clientes->enableControls();
}

bool SintegraReview::consultavel(const QString &uf, const QString &ie, const QString &tipoPessoa)
{
    static const QStringList semConsulta{QStringLiteral("GO"), QStringLiteral("DF"), QStringLiteral("RS"),
                                         QStringLiteral("PE")};
    // Only type J persons qualify; the registration text ISENTO and the listed states are skipped,
    // each compared exactly as stored.
    return tipoPessoa == QLatin1String("J") && ie != QLatin1String("ISENTO") && !semConsulta.contains(uf);
}

QColor SintegraReview::corLinha(int habilitado, int bloqueado)
{
    // the named colours of the ERP's palette (its green is a dark green)
    if (bloqueado == 1)
        return QColor(0x00, 0x80, 0x00);
    if (habilitado == 1)
        return Qt::blue;
    if (habilitado == 0)
        return Qt::red;
    return Qt::black;
}

void SintegraReview::bloqueia(double codigoCliente, const QVariant &codigoSituacao)
{
    // the situation and the block history change together or not at all
    Transaction t;
    // The previous situation's key is looked up by the client's situation code before the block is
    // written; when none is found a typed null double is bound.
    const QVariant anterior = BuscaValor(QStringLiteral("VANTO_FIN.SITUACAO_CLIENTE"),
                                         QStringLiteral("SEQUENCIAL_SITUACAO_CLIENTE"), QStringLiteral("CODIGO_SITUACAO"),
                                         codigoSituacao);
    execSql(sqlStatement(QStringLiteral("registry/bloqueio_manual")),
            {{QStringLiteral("codigo_cliente"), codigoCliente},
             {QStringLiteral("motivo"), QString::fromLatin1(MotivoBloqueio)},
             {QStringLiteral("tipo_motivo"), 1},
             {QStringLiteral("tipo"), QStringLiteral("B")},
             {QStringLiteral("sequencial_situacao_anterior"),
              anterior.isNull() ? QVariant(QMetaType(QMetaType::Double)) : QVariant(anterior.toDouble())},
             {QStringLiteral("codigo_empresa"), m_pedido.codigoEmpresa}});
    t.commit();
}

void SintegraReview::marca(int habilitado)
{
    // Writing STATUS as OK is what the grid's STATUS column and recontar read as consulted.
    m_clientes->edit();
    m_clientes->setValue(QStringLiteral("HABILITADO"), habilitado);
    m_clientes->setValue(QStringLiteral("STATUS"), QStringLiteral("OK"));
    m_clientes->post();
}

bool SintegraReview::consultar(const LookupFactory &lookup)
{
    for (m_clientes->first(); !m_clientes->eof(); m_clientes->next()) {
        if (m_clientes->value(QStringLiteral("CONSULTAR")).toInt() != 1)
            continue;
        const double cliente = m_clientes->value(QStringLiteral("CODIGO_CLIENTE")).toDouble();
        // A client whose first result column reads B is only flagged BLOQUEADO: it is not queried,
        // and with no STATUS written it is not counted as consulted.
        QSqlQuery q = execSql(sqlStatement(QStringLiteral("registry/q_bloqueado")),
                              {{QStringLiteral("codigo_cliente"), cliente}});
        if (q.next() && q.value(0).toString() == QLatin1String("B")) {
            setRow(QStringLiteral("BLOQUEADO"), 1);
            continue;
        }
        const QString uf = m_clientes->value(QStringLiteral("UF")).toString();
        const QString ie = m_clientes->value(QStringLiteral("INSCRICAO_ESTADUAL")).toString();
        if (!consultavel(uf, ie, m_clientes->value(QStringLiteral("TIPO_PESSOA")).toString()))
            continue;
        // Each query gets its own lookup from the factory, destroyed at the end of the iteration;
        // setCallerReports keeps it from telling the operator itself, so the review shows a single
        // warning.
        std::unique_ptr<RegistryLookup> dialog = lookup();
        dialog->setCallerReports(true);
        QString situacao;
        QByteArray pagina;
        switch (dialog->ConsultarIE(uf, ie, situacao, pagina)) {
        // the database first: a refused write leaves the row as it was
        case Sintegra::Active:
            Sintegra::inclui_anexo(cliente, pagina, Sintegra::observacaoPedido(m_pedido.sequencialPedido),
                                   QStringLiteral("HABILITADO"));
            marca(1);
            break;
        case Sintegra::NotActive:
            // The block is stored before the row is marked with HABILITADO 0, so the row shows the
            // not-active colour only after the write succeeded.
            bloqueia(cliente, m_clientes->value(QStringLiteral("CODIGO_SITUACAO")));
            marca(0);
            break;
        default: {
            // one message: the review's, with the reason the query gave
            const QString motivo = dialog->motivoSemVeredito();
            Notices::warning(QStringLiteral("Não foi possível consultar!")
                             + (motivo.isEmpty() ? QString() : QStringLiteral("\r\n") + motivo));
            // Returning here leaves the cursor on the failed row and skips recontar, so the
            // counters keep their earlier values while rows already marked in this run stay
            // marked.
            return false;
        }
        }
    }
    recontar();
    m_clientes->first();
    return true;
}

void SintegraReview::recontar()
{
    consultou = 0;
    habilitados = 0;
    // A closed dataset leaves both counters at zero.
    if (!m_clientes->isActive())
        return;
    // Every row counts, not only this run's: STATUS OK counts as consulted and HABILITADO 1 as
    // active; e.g. rows (OK,1), (OK,0), (empty,null) give consultou 2 and habilitados 1.
    for (int r = 0; r < m_clientes->recordCount(); ++r) {
        const Field *status = m_clientes->fieldByName(QStringLiteral("STATUS"));
        const Field *habilitado = m_clientes->fieldByName(QStringLiteral("HABILITADO"));
        if (m_clientes->rowValue(r, status->index()).toString() == QLatin1String("OK"))
            ++consultou;
        if (m_clientes->rowValue(r, habilitado->index()).toInt() == 1)
            ++habilitados;
    }
}
