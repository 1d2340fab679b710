#pragma once
// Rules of the order header that need neither widgets nor the database: the
// choices of category, price table and freight, and the checks of a header post.
#include <QString>
#include <QVariant>
#include <optional>

namespace OrderHeader {

// --- category
// Statement of the category list and the link named in its warning, by the
// company's FILTRO_CATEGORIA_PEDIDO (anything but 1, 2 and 3 counts as 0).
struct CategoriaFiltro {
    const char *statement;
    QString vinculo;
};
CategoriaFiltro categoriaFiltro(const QVariant &filtro);
QString msgCategoriaNaoLocalizada(const QVariant &filtro);
// The exit of the category combo runs the change when the key, as text with
// "0" for none, differs from the last category taken.
bool categoriaMudou(const QVariant &comboKey, double ultimaCategoria);

// --- price table
bool tabelaBloqueada(const QVariant &situacao);
QString msgTabelaBloqueada(const QString &descricao);

// --- charge kind: the client's default kind, else the kind of the client's
// last invoiced order in the category, else the company's default.
double especieCobrancaPadrao(double doCliente, double ultimaFaturada, double padraoEmpresa);

// --- freight
// Modalities 0 and 3 let the order charge freight; so does no modality chosen.
bool modalidadeCobraFrete(const QVariant &modalidade);
struct Frete {
    bool visible = false;        // check box, value label and edit
    bool cobrarEnabled = true;   // "Cobrar Frete do Cliente"
    bool cobrar = false;         // checked
    bool valorEditable = false;  // white and writable, else read-only
    bool zeraValor = false;      // VALOR_FRETE := 0 (only while the order is edited)
};
// The modality rule, then the charge rule, for the freight controls.
Frete frete(bool utilizaFretePedido, const QVariant &modalidade, bool cobrar, double valorFrete);

// --- registry check on post
enum class Registry { None, Individual, Review };
Registry registryRoute(const QVariant &consultaSintegra, const QVariant &consultaZorodidu,
                       const QString &composicaoAgente, const QString &composicaoCliente);
// A single company is queried: legal person, registered, a state with a query.
bool consultaIndividual(const QString &uf, const QString &ie, const QString &tipoPessoa);
// The review's verdict: a refusal ("Nenhum cliente consultado!") or a warning
// that lets the post go on ("Nenhum cliente habilitado!").
struct ReviewOutcome {
    QString message;
    bool abortPost = false;
};
std::optional<ReviewOutcome> reviewOutcome(int consultou, int habilitados);

// --- before post
struct Refusal {
    enum class Kind { Aviso, Error };
    Kind kind = Kind::Aviso;
    QString message;
    QString field; // the field to focus
};
struct HeaderCheck {
    QVariant idEspecieCobranca;
    double condicao = 0;
    bool condicaoTemParcelas = true;
    double cliente = 0;
    bool clienteAtivo = true;
    double agente = 0;
    bool agenteAtivo = true;
};
// Charge kind, instalments: checked before the defaults below.
std::optional<Refusal> cobrancaRefusal(const HeaderCheck &c);
// Client and agent active: checked after them.
std::optional<Refusal> entidadeRefusal(const HeaderCheck &c);

QString msgSemEspecieCobranca();
QString msgSemParcelas();
QString msgClienteInativo();
QString msgAgenteInativo();

// CONDICAO_DESCONTO_VALOR and CONDICAO_DESCONTO_ACRESCER: the agreement's values
// when it adds them, else empty.
struct DescontoCondicao {
    QVariant valor, acrescer;
};
DescontoCondicao descontoCondicao(double vCondicaoDescontoValor, double vCondicaoDescontoAcrescer);
// An empty client order reference is stored as "S/N".
QVariant pedidoCliente(const QVariant &pedidoCliente);
// DATA_EMBARQUE after the post: follows a changed DATA_ENTREGA; a zero date is cleared.
QVariant dataEmbarque(bool entregaMudou, const QVariant &dataEntrega, const QVariant &dataEmbarque);

} // namespace OrderHeader
