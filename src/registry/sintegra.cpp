/*
 * Holds the browser-free half of the state registry check: a table of each state's query form,
 * builders of the JavaScript a page runs to fill that form, read the answer, copy the code picture
 * and send a follow-up, and parsers that turn the answer's FONT texts into a verdict. The scripts
 * are returned as strings for the caller to evaluate; fillScript and followUpScript yield a marker
 * naming what was missing, answerScript and imageScript yield objects. siteUrl filters configured
 * addresses, the msg functions word each failure for the operator, and inclui_anexo stores an
 * answer page as a client attachment.
 */
#include "registry/sintegra.h"
#include "frame/helpers.h"
#include "frame/session.h"
#include "frame/sqlres.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace Sintegra {

namespace {

// The form address stays as given in the QVariant, an int index or a name string; an empty click
// means the page script submits the form itself.
FormSpec spec(QVariant form, QList<FormStep> steps, const QString &click = {})
{
    return FormSpec{std::move(form), std::move(steps), click};
}

FormStep set(const char *field, const char *value)
{
    return FormStep{QString::fromLatin1(field), QString::fromLatin1(value)};
}

// A step without a value makes the page script click the field instead of setting it, as GO's
// first step does before its value is set.
FormStep press(const char *field)
{
    return FormStep{QString::fromLatin1(field), std::nullopt};
}

const QHash<QString, FormSpec> &forms()
{
    // The table is built once, on the first call, by this lambda; keys are upper-case codes, which
    // formFor matches after trimming and upper-casing its argument.
    static const QHash<QString, FormSpec> table = [] {
        QHash<QString, FormSpec> t;
        const QString pesquisar = QStringLiteral("frm_PesquisarEmpresa");
        t.insert(QStringLiteral("AC"), spec(0, {set("IE", IE)}, QStringLiteral("b2")));
        // These six states share one form name, field and submit element.
        for (const char *uf : {"AL", "BA", "MG", "PA", "PI", "SC"})
            t.insert(QString::fromLatin1(uf), spec(pesquisar, {set("txt_IE", IE)}, QStringLiteral("submit")));
        t.insert(QStringLiteral("AP"), spec(0, {set("IE", IE)}, QStringLiteral("b1")));
        t.insert(QStringLiteral("AM"), spec(1, {set("cca", IE)}, QStringLiteral("b3")));
        t.insert(QStringLiteral("CE"), spec(QStringLiteral("ie"), {set("IE", IE)}, QStringLiteral("b1")));
        t.insert(QStringLiteral("ES"), spec(QStringLiteral("frm_consulta"), {set("txt_ie", IE)}));
        t.insert(QStringLiteral("GO"), spec(QStringLiteral("formConsultaCadastro"), {press("txtCCE"), set("txtCCE", IE)},
                                            QStringLiteral("btCCE")));
        t.insert(QStringLiteral("MA"), spec(2, {set("ie", IE)}));
        t.insert(QStringLiteral("MT"), spec(2, {set("ie", IE)}, QStringLiteral("BtnIE")));
        t.insert(QStringLiteral("MS"), spec(QStringLiteral("cadastro"), {set("inscricao", IE)}, QStringLiteral("bconsulta")));
        t.insert(QStringLiteral("PB"), spec(QStringLiteral("frmIE"), {set("IE", IE)}, QStringLiteral("B2")));
        t.insert(QStringLiteral("PR"), spec(QStringLiteral("form1"), {set("eCadicms", IE), set("eNumImage", Code)},
                                            QStringLiteral("b1")));
        t.insert(QStringLiteral("PE"), spec(2, {set("IE", IE)}, QStringLiteral("ConsultaIE")));
        t.insert(QStringLiteral("RJ"), spec(QStringLiteral("f_index"), {set("ie", IE), set("cod_img", Code)},
                                            QStringLiteral("b2")));
        t.insert(QStringLiteral("RN"), spec(1, {set("IE", IE)}, QStringLiteral("B2")));
        t.insert(QStringLiteral("RO"), spec(0, {set("NuDevedor", IE), set("chave", Code)}, QStringLiteral("B1")));
        t.insert(QStringLiteral("RR"), spec(0, {set("IE", IE)}, QStringLiteral("b2")));
        t.insert(QStringLiteral("SP"), spec(QStringLiteral("pfe"), {set("servico", "ie"), set("ie", IE), set("key", Code)}));
        t.insert(QStringLiteral("SE"), spec(QStringLiteral("form"), {set("cdPessoaContribuinte", IE)},
                                            QStringLiteral("enviarIe")));
        t.insert(QStringLiteral("TO"), spec(0, {set("ie", IE)}, QStringLiteral("b2")));
        return t;
    }();
    return table;
}

QString folded(const QString &text)
{
    // Canonical decomposition splits an accented letter into its base letter and combining marks,
    // and dropping the non-spacing marks keeps the base; e.g. "não" decomposes to n, a, combining
    // tilde, o and comes out as "NAO".
    const QString d = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(d.size());
    for (QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c);
    return out.toUpper();
}

} // namespace

std::optional<FormSpec> formFor(const QString &uf)
{
    // Because of the trimming and upper-casing, " sp" finds SP; the caller receives a copy of the
    // table entry.
    const auto it = forms().constFind(uf.trimmed().toUpper());
    if (it == forms().constEnd())
        return std::nullopt;
    return *it;
}

int captchaImageIndex(const QString &uf)
{
    const QString u = uf.trimmed().toUpper();
    if (u == QLatin1String("SP"))
        return 3;
    if (u == QLatin1String("RJ") || u == QLatin1String("PR"))
        return 2;
    if (u == QLatin1String("RO"))
        return 6;
    return -1;
}

bool hasCaptcha(const QString &uf)
{
    const QString u = uf.trimmed().toUpper();
    // RS asks for a code too, though its form is not filled
    return captchaImageIndex(u) >= 0 || u == QLatin1String("RS");
}

int situationOffset(const QString &uf)
{
    const QString u = uf.trimmed().toUpper();
    // For MG, PA and AL the situation text sits four FONT elements past its label, for every other
    // state in the very next one; situationFrom adds this offset to the label's position.
    return (u == QLatin1String("MG") || u == QLatin1String("PA") || u == QLatin1String("AL")) ? 4 : 1;
}

QString fillScript(const FormSpec &spec, const QString &ie, const QString &code)
{
    QJsonObject o;
    // The JSON keeps the form as a number only when the QVariant holds an int, so the page script
    // can tell an index from a name with typeof.
    if (spec.form.typeId() == QMetaType::Int)
        o.insert(QStringLiteral("form"), spec.form.toInt());
    else
        o.insert(QStringLiteral("form"), spec.form.toString());
    QJsonArray steps;
    for (const FormStep &s : spec.steps) {
        QJsonArray step{s.field};
        if (s.value) {
            QString v = *s.value;
            // Placeholders are matched by whole-value equality, so a value is swapped for the
            // registration or the typed code only when it is exactly IE or Code; SP's fixed "ie"
            // value passes through unchanged.
            if (v == QLatin1String(IE))
                v = ie;
            else if (v == QLatin1String(Code))
                v = code;
            step.append(v);
        }
        steps.append(step);
    }
    o.insert(QStringLiteral("steps"), steps);
    o.insert(QStringLiteral("click"), spec.click);
    // Serialising the whole spec with QJsonDocument escapes quotes and backslashes in the
    // registration and code, so they reach the page as data inside one literal argument. The
    // script looks each name up among the form's elements first, taking the first when several
    // share it, then by id and by document-wide name; steps run in order and the first missing
    // element ends the run with its name.
    const QString literal = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    // a field named "submit" shadows form.submit: the prototype's method is called
    return QStringLiteral(
               "(function (s) {"
               " var f = typeof s.form === 'number' ? document.forms[s.form] : document.forms.namedItem(s.form);"
               " if (!f) return 'form';"
               " function el(n) {"
               "  var e = f.elements.namedItem(n);"
               "  if (e && !(e instanceof Element) && e.length) e = e[0];"
               "  return e || document.getElementById(n) || document.getElementsByName(n)[0] || null;"
               " }"
               " for (var i = 0; i < s.steps.length; ++i) {"
               "  var e = el(s.steps[i][0]);"
               "  if (!e) return 'field:' + s.steps[i][0];"
               "  if (s.steps[i].length < 2) e.click(); else e.value = s.steps[i][1];"
               " }"
               " if (s.click) { var b = el(s.click); if (!b) return 'field:' + s.click; b.click(); }"
               " else HTMLFormElement.prototype.submit.call(f);"
               " return 'ok';"
               "})(%1)")
        .arg(literal);
}

QString answerScript()
{
    // The body is returned only when its innerHTML length is at most MaxAnswerBytes; above that
    // only the length comes back, so the caller can report the size without receiving the page,
    // while the FONT texts are returned in both cases.
    return QStringLiteral(
        "(function () {"
        " var fonts = document.getElementsByTagName('font'), t = [];"
        " for (var i = 0; i < fonts.length; ++i) t.push(fonts[i].innerText);"
        " var body = document.body ? document.body.innerHTML : '';"
        " if (body.length > %1) return { fonts: t, size: body.length };"
        " return { fonts: t, body: body };"
        "})()").arg(MaxAnswerBytes);
}

QString imageScript(int index)
{
    // The picture is drawn at its natural size onto a fresh canvas; toDataURL throws for a
    // cross-origin image, and the catch turns that into the tainted error.
    return QStringLiteral(
               "(function (i) {"
               " var img = document.images[i];"
               " if (!img) return { error: 'image' };"
               " if (!img.complete) return { pending: true };"
               " try {"
               "  var c = document.createElement('canvas');"
               "  c.width = img.naturalWidth; c.height = img.naturalHeight;"
               "  c.getContext('2d').drawImage(img, 0, 0);"
               "  return { png: c.toDataURL('image/png') };"
               " } catch (e) { return { error: 'tainted' }; }"
               "})(%1)")
        .arg(index);
}

QString followUpScript()
{
    // The follow-up only sets the ac field of the f_result form and submits it, going through the
    // prototype for the same shadowing reason as fillScript.
    return QStringLiteral(
        "(function () {"
        " var f = document.forms.namedItem('f_result');"
        " if (!f) return 'form';"
        " var ac = f.elements.namedItem('ac');"
        " if (!ac) return 'field:ac';"
        " ac.value = 'retorno';"
        " HTMLFormElement.prototype.submit.call(f);"
        " return 'ok';"
        "})()");
}

QString situationFrom(const QStringList &fontTexts, int offset)
{
    static const QStringList labels{QStringLiteral("Situação Cadastral Vigente:"), QStringLiteral("Situação Atual:"),
                                    QStringLiteral("SITUAÇÃO CADASTRAL"), QStringLiteral("Situação Cadastral Atual:")};
    QString situation;
    // Labels match only exactly after trimming, case included, and each match overwrites the
    // result, so the last label in the list wins; e.g. ["Situação Atual:", "ATIVA"] with offset 1
    // gives "ATIVA", with offset 4 gives empty.
    for (int i = 0; i < fontTexts.size(); ++i) {
        if (!labels.contains(fontTexts.at(i).trimmed()))
            continue;
        // a label without the element after it gives an empty text
        situation = i + offset < fontTexts.size() ? fontTexts.at(i + offset).trimmed() : QString();
    }
    return situation;
}

bool isActive(const QString &situation)
{
    // "NÃO" anywhere, and also the unaccented "NAO", "INATIVO", "DESABILITADO"
    if (situation.contains(QStringLiteral("não"), Qt::CaseInsensitive))
        return false;
    // Folding before the pattern test lets accented and unaccented negatives match alike; the word
    // boundaries keep NAO from matching inside a longer word, while INATIV and DESABILIT accept
    // any ending.
    const QString f = folded(situation);
    static const QRegularExpression negative(QStringLiteral("\\bNAO\\b|\\bINATIV|\\bDESABILIT"));
    if (negative.match(f).hasMatch())
        return false;
    // Negatives are tested first because the positive words are substrings of them: "INATIVO"
    // contains "ATIVO" and "DESABILITADO" contains "HABILITADO". E.g. "Habilitado" folds to
    // "HABILITADO" and gives true; "Suspenso" matches nothing and gives false.
    return f.contains(QLatin1String("HABILITADO")) || f.contains(QLatin1String("ATIVO"))
           || f.contains(QLatin1String("ATIVA"));
}

std::optional<QUrl> siteUrl(const QVariant &configured)
{
    if (configured.isNull())
        return std::nullopt;
    const QUrl url(configured.toString().trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    return url;
}

QString msgSemResposta(const QString &uf, int timeoutMs)
{
    // Milliseconds become seconds with up to three significant digits, e.g. 30000 reads "30" and
    // 1500 reads "1.5".
    return QStringLiteral("A página do Sintegra do Estado %1 não respondeu em %2 segundos.")
        .arg(uf, QString::number(timeoutMs / 1000.0, 'g', 3));
}

QString msgOutraOrigem(const QString &uf, const QUrl &answer)
{
    // Only scheme, host and port of the answer's address are shown; path, query, fragment and user
    // info are stripped.
    return msgFalhaPagina(uf, QStringLiteral("a resposta veio de outro endereço (%1), não da página do Estado")
                                  .arg(answer.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment
                                                       | QUrl::RemoveUserInfo)));
}

QString msgRespostaGrande(const QString &uf, qint64 bytes)
{
    // Both sizes are shown in whole KiB by integer division, e.g. 3,000,000 bytes reads 2929
    // against the limit of 2048.
    return msgFalhaPagina(uf, QStringLiteral("a resposta tem %1 KiB, acima do limite de %2 KiB")
                                  .arg(bytes / 1024).arg(MaxAnswerBytes / 1024));
}

QString msgSemImagem(const QString &uf)
{
    return msgFalhaPagina(uf, QStringLiteral("a imagem do código não pôde ser lida da página"));
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    // Scheme and host compare without regard to case; port(-1) yields -1 for an address with no
    // explicit port, so two such addresses match on port.
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(-1) == b.port(-1);
}

QString msgFalhaPagina(const QString &uf, const QString &detail)
{
    return QStringLiteral("Não foi possível abrir a página do Sintegra do Estado %1: %2").arg(uf, detail);
}

QString msgSemFormulario(const QString &uf, const QString &missing)
{
    return QStringLiteral("A página do Sintegra do Estado %1 não tem o formulário de consulta esperado (%2).")
        .arg(uf, missing);
}

QString msgSiteNaoCadastrado(const QString &uf)
{
    return QStringLiteral("Site não cadastrado para o Estado") + uf;
}

void inclui_anexo(double codigo_cliente, const QByteArray &anexo, const QString &observacao, const QString &situacao)
{
    // The attachment key is taken from the sequence before the insert; an empty observation or
    // situation is bound as a typed null string rather than as an empty one.
    const double id = ProximoSequencial(QStringLiteral("VANTO_FIN.SQ_ANEXO_CLIENTE"));
    const QVariant semTexto{QMetaType(QMetaType::QString)};
    execSql(sqlStatement(QStringLiteral("registry/ins_anexo_cliente")),
            {{QStringLiteral("ID_ANEXO"), id},
             {QStringLiteral("CODIGO_CLIENTE"), codigo_cliente},
             {QStringLiteral("ANEXO"), anexo},
             {QStringLiteral("OBSERVACAO"), observacao.isEmpty() ? semTexto : observacao},
             {QStringLiteral("SITUACAO_SINTEGRA"), situacao.isEmpty() ? semTexto : situacao}});
}

QString observacaoPedido(double sequencialPedido)
{
    // The cast drops the fraction before formatting, so a large order number such as 1234567 reads
    // in full rather than in the exponent form QString::number uses for doubles.
    return QStringLiteral("Consulta Sintegra referente ao Pedido: ") + QString::number(qint64(sequencialPedido));
}

} // namespace Sintegra
