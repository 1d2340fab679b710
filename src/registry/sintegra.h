#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <optional>

// The state taxpayer-registry (Sintegra) check, without the browser: which form
// each state's page has, how the answer is read, and where answers are kept.
namespace Sintegra {

// One step of filling a state's form: set a field, or click it (no value).
struct FormStep {
    QString field;
    std::optional<QString> value;
};

// A state's query form: addressed by its index among the document's forms or by
// its name, the steps that fill it, and the element clicked to send it (the
// form itself is submitted when there is none).
struct FormSpec {
    QVariant form; // int index or QString name
    QList<FormStep> steps;
    QString click;
};

// Placeholders of FormSpec values for the registration and the typed code.
inline constexpr char IE[] = "\x01IE";
inline constexpr char Code[] = "\x01CODE";

// The form of a state; none for DF, RS and any other code.
std::optional<FormSpec> formFor(const QString &uf);
// States whose page asks for the picture code.
bool hasCaptcha(const QString &uf);
// Index, among the document's images, of the picture of a CAPTCHA state; -1 otherwise.
int captchaImageIndex(const QString &uf);
// How many FONT elements after a label the situation text is.
int situationOffset(const QString &uf);

// The script that fills and sends a state's form: the values travel as one JSON
// literal, never as script text. It evaluates to "ok", or to what is missing
// ("form" or "field:<name>").
QString fillScript(const FormSpec &spec, const QString &ie, const QString &code);
// The script that lists the texts of the answer's FONT elements and the body.
QString answerScript();
// The script that reads a picture of the document as the page decoded it, with
// no new request: {png: data URL}, {pending: true} while it loads, or {error}
// (no such image, or one the page may not read back).
QString imageScript(int index);
// The script that sends RJ's follow-up form.
QString followUpScript();

// The situation read from the FONT texts of an answer: the element `offset`
// places after the last situation label; empty when there is no label.
QString situationFrom(const QStringList &fontTexts, int offset);
// Whether a situation text says the registration is active.
bool isActive(const QString &situation);

// The page address of a state from its configured text: only http and https
// addresses count; anything else is not configured.
std::optional<QUrl> siteUrl(const QVariant &configured);

// Largest answer page kept as an attachment.
inline constexpr qsizetype MaxAnswerBytes = 2 * 1024 * 1024;

// Why a query ended without verdict, as the operator is told.
QString msgSemResposta(const QString &uf, int timeoutMs);
QString msgFalhaPagina(const QString &uf, const QString &detail);
QString msgSemFormulario(const QString &uf, const QString &missing);
QString msgSiteNaoCadastrado(const QString &uf);
QString msgOutraOrigem(const QString &uf, const QUrl &answer);
QString msgRespostaGrande(const QString &uf, qint64 bytes);
QString msgSemImagem(const QString &uf);
// Whether two addresses share scheme, host and port.
bool sameOrigin(const QUrl &a, const QUrl &b);

// What a query tells: -1 no verdict, 0 active, 1 not active.
enum Result { NoVerdict = -1, Active = 0, NotActive = 1 };

// Stores an answer page as an attachment of the client.
void inclui_anexo(double codigo_cliente, const QByteArray &anexo, const QString &observacao,
                  const QString &situacao);
// Observation of an answer attached for an order.
QString observacaoPedido(double sequencialPedido);

} // namespace Sintegra

// One registry check, as code below the screens asks for it: the screen layer
// implements it with the browser. Returns Sintegra::Result; on 0 and 1 the
// situation text and the answer page are handed back.
class RegistryLookup {
public:
    virtual ~RegistryLookup() = default;
    virtual int ConsultarIE(const QString &uf, const QString &ie, QString &situation, QByteArray &stream) = 0;
    // The caller tells the operator of a query without verdict itself: the lookup
    // keeps the reason (motivoSemVeredito) instead of showing it.
    virtual void setCallerReports(bool) {}
    // Why the last query ended without verdict; empty when the operator closed it.
    virtual QString motivoSemVeredito() const { return {}; }
};
