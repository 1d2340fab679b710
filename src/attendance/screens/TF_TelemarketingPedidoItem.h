#pragma once
#include "controls/TCF_Global_Form7.h"

#include <QString>
#include <functional>

class DataSet;
class OrderItems;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class TNumEdit;
class TsgPesquisa;

// "Detalhes Itens": quantity, unit, unit price and observation of one product of
// the catalogue. Writes the catalogue row; `guarda` stores the item before the
// dialog closes, and `gravar` tells the caller it was stored.
class TF_TelemarketingPedidoItem : public TCF_DetailGrid7 {
    Q_OBJECT
public:
    explicit TF_TelemarketingPedidoItem(OrderItems &items, QWidget *parent = nullptr);
    ~TF_TelemarketingPedidoItem() override;

    // --- set by the caller before showing
    DataSet *DS_TempItem = nullptr;
    QString FieldCodigoProduto = QStringLiteral("CODIGO_PRODUTO");
    QString FieldDescricao = QStringLiteral("DESCRICAO");
    QString FieldTipoMedida = QStringLiteral("UNIDADE_MEDIDA_PEDIDO");
    QString FieldQuantidade = QStringLiteral("QUANTIDADE");
    QString FieldValorUnitario = QStringLiteral("VALOR_UNITARIO");
    QString FieldValorTotal = QStringLiteral("VALOR_TOTAL");
    QString FieldUnidadeEstoque = QStringLiteral("QTDE_DISPONIVEL_PRODUCAO");
    QString FieldPesoEstoque = QStringLiteral("PESO_DISPONIVEL_PRODUCAO");
    QString FieldObservacoes = QStringLiteral("OBSERVACAO_ITEM");
    bool codigoEditavel = false;       // a free choice of product
    bool vCondicaoDescontoAcrescer = false;
    double campanhaSelecionada = 0;    // the campaign list's current ID_CAMPANHA_FIFO
    // Refreshes the attendance's minimum prices when the dialog closes.
    std::function<void()> precoMinimoChanged;
    // Stores the item once "&Grava" passed its checks; a refusal throws and the
    // dialog stays open with what the operator typed.
    std::function<void()> guarda;

    // --- result
    bool gravar = false;

    double FPesoMedio = 0;
    double FQuantidadeOLD = 0;

    QLineEdit *edtCodigoProduto;
    TsgPesquisa *btnProduto;
    QLabel *txtDescricaoProduto;
    QGroupBox *rgTipoDeMedida;
    QRadioButton *rbUnidade, *rbQuilos;
    QLabel *lblQtdeUnidade, *lblQtdePeso;
    TNumEdit *edtQuantidade, *edtValorUnitario, *edtValorTotal;
    QLabel *lblPesoMedioDescricao, *lblPesoMedio;
    QPlainTextEdit *dbmObservacoes;

    // Sales stock of the row's product (QTDE_DISPONIVEL_PRODUCAO, PESO_DISPONIVEL_PRODUCAO).
    DataSet *estoqueVendas() const { return Q_EstoqueVendas; }

    void calculaTotalItem();
    double calculaPrecoMinimoItem();
    void AtualizarEstoqueVendas();
    void B_GravaClick();

    // Control events, public for the attendance's tests.
    void edtQuantidadeEnter();
    void edtQuantidadeExit();
    void edtValorUnitarioExit();
    void rgTipoDeMedidaClick();
    void rgTipoDeMedidaExit();
    void edtCodigoProdutoExit();
    void dbmObservacoesExit();

    void done(int result) override;

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DataSet &row() const;
    void ensureEdit();
    void saiDaQuantidade();
    void showRow();
    QString unidade() const;

    OrderItems &m_items;
    DataSet *Q_EstoqueVendas;
    bool m_shown = false;
    bool m_closing = false;
};
