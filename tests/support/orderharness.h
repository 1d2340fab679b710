#pragma once
// The attendance of client 12 by agent 100 in company 1 without its window,
// opened through its statements on the fixture data, and the catalogue rows as
// the item dialog leaves them.
#include "attendance/attendance.h"
#include "dataset/dataset.h"
#include "desk/attendancestart.h"

#include "support/testdb.h"

#include <QTest>
#include <memory>

class FixtureAttendance {
public:
    // "Insert" (a new order, appended but not stored) or "Edit" of `pedido`.
    explicit FixtureAttendance(const QString &mode = QStringLiteral("Insert"), double pedido = 0, double cliente = 12)
    {
        context.codigo_cliente = cliente;
        context.codigoRepresentante = 100;
        context.empresa_selecionada = 1;
        a.session().empresa = 1;
        open(mode, pedido);
    }

    // A new order in the attendance the desk started.
    explicit FixtureAttendance(const AttendanceContext &started) : context(started)
    {
        a.session().empresa = 1;
        open(QStringLiteral("Insert"));
    }

    // The same attendance on another order, as after a new call.
    void open(const QString &mode, double pedido = 0)
    {
        a.setQueryState(mode, pedido);
        a.start();
        a.completeStart();
    }

    // Stores the new order row as adding its first product does, with the
    // network distribution ticked before; its key.
    double storeOrder(bool distribuicaoRede = false)
    {
        if (distribuicaoRede)
            a.setDistribuicaoRede(true);
        a.catalogue().gravaQuantidadePretendida(0);
        return a.pedido();
    }

    // The product's catalogue row in edit with what the operator typed in the
    // item dialog; nullptr when the catalogue does not list it.
    DataSet *choose(int produto, double quantidade, double preco, const QString &unidade = QStringLiteral("UN"))
    {
        DataSet *cat = dm().CDS_ConsultaPrecos;
        if (cat->isEditing())
            cat->cancel();
        cat->setFiltered(false);
        if (!cat->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), produto))
            return nullptr;
        cat->edit();
        cat->setValue(QStringLiteral("QUANTIDADE"), quantidade);
        cat->setValue(QStringLiteral("VALOR_UNITARIO"), preco);
        cat->setValue(QStringLiteral("VALOR_TOTAL"), quantidade * preco);
        cat->setValue(QStringLiteral("UNIDADE_MEDIDA_PEDIDO"), unidade);
        return cat;
    }

    // Chooses the product and stores it through the items (a refusal goes on).
    void add(int produto, double quantidade, double preco, const QString &unidade = QStringLiteral("UN"))
    {
        DataSet *cat = choose(produto, quantidade, preco, unidade);
        if (!cat)
            QTest::qFail("the catalogue does not list the product", __FILE__, __LINE__);
        else
            a.items().InsereProdutos(*cat);
    }

    TDMTelemarketing &dm() { return a.dm(); }
    OrderItems &items() { return a.items(); }

    AttendanceContext context;
    Attendance a{context};
};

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
