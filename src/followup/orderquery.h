#pragma once
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

class DataSet;

// One order's detail without its window: the header and the sets opened from
// it, and what the screen shows of them. Every set takes its keys from the
// header row, so an order the user may not see shows nothing at all.
class OrderQuery : public QObject {
public:
    explicit OrderQuery(QObject *parent = nullptr);

    DataSet *Q_DetalhesPedido, *Q_Empresas, *Q_Cliente, *Q_Credito_Cliente, *Q_Observacoes, *Q_Item_Pedido,
        *Q_PPL_TABELA_PRECO, *Q_ModalidadePadrao, *Q_LocalEntrega, *Q_HistoricoReentrega, *Q_Categoria,
        *Q_ItemDistribuicaoRede, *Q_Descontos;

    // Opens the header of the order; the company only names the client.
    void abreCabecalho(double sequencialPedido, double codigoEmpresa);

    struct Descontos {
        bool tabVisible = false;
        bool promocionalVisible = false, promocionalEnabled = false, suframaNote = false;
        bool financeiroVisible = false, financeiroEnabled = false;
        bool especialVisible = false, especialEnabled = false;
    };
    struct Slot {
        int slot = 0; // 1..50
        QString caption;
    };
    // What the show steps leave for the screen.
    struct View {
        bool equipeVisible = false;
        bool devolucaoVisible = false;
        bool secaoVisible = false;
        bool saldoVermelho = false;
        QString limiteCaption = QStringLiteral("Limite p/ Pedido");
        bool rede = false;           // the "Rede" column of the credit figures
        QColor situacaoCor;          // background of the situation box
        Descontos descontos;
        bool enderecoPrincipal = true;
        QString bairro, cidade, cep, uf; // labels of the delivery place
        bool historicoVisible = false;
        bool exportacaoVisible = false;
        bool remessaVisible = false;
        bool distribuicao = false;   // check and tab
        QList<Slot> lojas; // the slots the stores occupy
        bool situacaoPagamentoVisible = false;
        bool mixVisible = false;
        bool reservadoVisible = false;
        bool permiteLiberarPreco = false;
        double indiceMoeda = 0;
        bool moedaEstrangeira = false; // item totals with three decimals
    };
    // The show steps, in order, with the header open; also fills the minimum prices.
    View prepara();

    // --- rules
    // Background of the situation box; the box's first colour for another text.
    static QColor corSituacao(const QString &situacaoPed);
    static QColor corInicial();
    // Text colour of an item row: red for a cancelled item, green for one cut to nothing.
    static QColor corItem(const QString &rotulo, double quantidade, double quantidadeCorte);
    // The unit price test of a row: true when the unit text is below the minimum
    // text; false when either is no number or the row is out of the test.
    static bool abaixoMinimo(double idCampanhaFifo, bool permiteLiberarPreco, const QString &unitario,
                             const QString &minimo);
    // The shown slots of a distribution row: code, line break, 11 letters of the store.
    static QList<Slot> slotsDistribuicao(const DataSet &row);
    static Descontos regraDescontos(const DataSet &d, bool suframaValido);
    // Suframa counts when the client has one and the order was emitted by its
    // validity date; without a date there is nothing it is valid until.
    static bool suframaValido(const QVariant &suframa, const QVariant &validade, const QDateTime &emissao);
    // Foreseen and remaining quantity of a mix order.
    static QString formatoMix() { return QStringLiteral("###,###0.###"); }

private:
    QVariant header(const char *field) const;
    void preencheMinimos(bool mix);
    // The steps of prepara; each fills its part of the view.
    void leParametrosDigitacao(View &v);
    // The company and, in a 5860 company, its price index; true for such a company.
    bool leIndiceMoeda(View &v);
    // The client and its credit; true when the client is found.
    bool abreCliente(View &v);
    // Notes and items with their formats and minimum prices; true for a mix order.
    bool abreItens(View &v, bool pais5860);
    void abreModalidade();
    void leLimitesCliente(View &v);
    void leDescontos(View &v);
    void leEntrega(View &v);
    void leCategoria(View &v);
    void leDistribuicao(View &v);
};
