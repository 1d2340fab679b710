#pragma once
// The attendance as far as the order items see it, for tests of the items
// without the attendance screen.
#include "dataset/dataset.h"
#include "orders/TDMTelemarketing.h"
#include "orders/orderitems.h"

#include "support/testdb.h"

#include <QObject>
#include <memory>

// The attendance as far as the items see it: owns the data module and sends
// the item posts to the rules.
class ItemsAttendance : public QObject, public AttendanceEvents {
public:
    ItemsAttendance() : dm(new TDMTelemarketing(this)), items(*dm)
    {
        AttendanceEvents::setOpen(this);
        items.empresa = 1;
        items.cliente = 12;
    }
    ~ItemsAttendance() override { AttendanceEvents::setOpen(nullptr); }

    void CDS_TempItemPedidoBeforePost(DataSet &d) override { items.CDS_TempItemPedidoBeforePost(d); }
    void CDS_ItemPedidoEdicaoBeforePost(DataSet &d) override { items.CDS_ItemPedidoEdicaoBeforePost(d); }
    void CDS_ItemPedidoEdicaoBeforeDelete(DataSet &d) override { items.CDS_ItemPedidoEdicaoBeforeDelete(d); }

    // Opens order `pedido` of the client in the mode.
    void start(double pedido, const QString &mode, double cliente = 12)
    {
        dm->setQueryState(mode);
        items.modeEdit = mode == QLatin1String("Edit");
        dm->CDS_Pedido->close();
        dm->CDS_Pedido->setParamsFrom({{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido},
                                       {QStringLiteral("CODIGO_CLIENTE"), cliente}, {QStringLiteral("CODIGO_EMPRESA"), 1}});
        dm->CDS_Pedido->open();
        dm->CDS_TempItemPedido->open();
        if (items.modeEdit) {
            dm->CDS_ItemPedidoEdicao->setParam(QStringLiteral("SEQUENCIAL_PEDIDO"), pedido);
            dm->CDS_ItemPedidoEdicao->open();
        }
    }

    TDMTelemarketing *dm;
    OrderItems items;
};

// A catalogue row as the item dialog leaves it.
inline std::unique_ptr<DataSet> catalogueRow(int produto, const QString &codigo, const QString &descricao, double quantidade,
                                      double preco, const QString &unidade = QStringLiteral("UN"))
{
    auto cat = std::make_unique<DataSet>();
    cat->setSql(QStringLiteral(
        "SELECT CAST(:P AS integer) AS SEQUENCIAL_PRODUTO, CAST(:C AS varchar(20)) AS CODIGO_PRODUTO,"
        " CAST(:D AS varchar(60)) AS DESCRICAO, CAST(:Q AS numeric(15,3)) AS QUANTIDADE,"
        " CAST(:V AS numeric(15,4)) AS VALOR_UNITARIO, CAST(CAST(:Q AS numeric) * CAST(:V AS numeric) AS numeric(15,2)) AS VALOR_TOTAL,"
        " CAST(0 AS integer) AS ID_CAMPANHA_FIFO, CAST(NULL AS varchar(800)) AS OBSERVACAO_ITEM,"
        " CAST(:U AS varchar(2)) AS UNIDADE_MEDIDA_PEDIDO"));
    cat->setParamsFrom({{"P", produto}, {"C", codigo}, {"D", descricao}, {"Q", quantidade}, {"V", preco}, {"U", unidade}});
    cat->open();
    return cat;
}

// A new open order of client 12 by agent 100 in company 1, issued today.
inline void insertOpenOrder(int pedido, int distribuicaoRede = 0)
{
    TestDatabase::instance().exec(QStringLiteral(
        "INSERT INTO vanto_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, codigo_representante,"
        " sequencial_categoria_pedido, sequencial_tabela_preco, sequencial_condicao_pagamento, id_especie_cobranca,"
        " situacao, fechado, origem, data_emissao, distribuicao_rede)"
        " VALUES (:P, :P::text, 1, 12, 100, 1, 1, 2, 1, 'A', 0, 'T', date_trunc('day', now()), :R)"),
        {{QStringLiteral("P"), pedido}, {QStringLiteral("R"), distribuicaoRede}});
}
