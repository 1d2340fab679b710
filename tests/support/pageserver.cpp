/*
 * Imitates the states' registry query sites over plain HTTP on loopback for tests. handleRequest
 * records every request with its decoded form fields, then answers in a fixed order: hang,
 * scripted redirect, scripted page, built query page, answer page, picture code image, RJ result
 * page, and otherwise 404. queryPage gives each page with a picture a new token and a random code
 * in m_codes. answerFor checks the submitted code against m_codes through the form's token field,
 * and captcha draws that same code, so a query page must be fetched before its picture or answer
 * can match.
 */
#include "support/pageserver.h"

#include <QBuffer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>

namespace {

// What each state's query page holds. The form is the first one after
// `formsBefore` others; named forms come after one other form, so that only
// their name finds them.
struct StatePage {
    // Compared case-insensitively by pageOf; the form's action uses the requested state
    // lowercased, not this text.
    const char *uf;
    // Number of unrelated forms emitted ahead of the query form, so that form has this index among
    // the page's forms.
    int formsBefore;
    const char *name;   // empty: a form without name
    // Copied into the form's method attribute; with "post" the fields arrive in the body, which
    // handleRequest parses only for POST.
    const char *method;
    const char *inputs; // %TOKEN% is the picture's token
    // Field answerFor reads the registration from; it must be one of the names in inputs.
    const char *ieField;
    const char *codeField; // empty: no picture code
    // That many filler images come first, so the picture ends up at exactly this zero-based image
    // index; for RO, 6 fillers put it at index 6.
    int imageIndex;        // index of the picture among the document's images, -1 none
};

// Searched linearly by pageOf. Only entries with a code field carry %TOKEN% and a non-negative
// imageIndex, so only they get a picture and a token.
const StatePage statePages[] = {
    {"AC", 0, "", "get", R"(<input name="IE"><input type="submit" name="b2" value="Consultar">)", "IE", "", -1},
    {"AL", 1, "frm_PesquisarEmpresa", "get", R"(<input name="txt_IE"><input type="submit" name="submit" value="Pesquisar">)", "txt_IE", "", -1},
    {"BA", 1, "frm_PesquisarEmpresa", "get", R"(<input name="txt_IE"><input type="submit" name="submit" value="Pesquisar">)", "txt_IE", "", -1},
    {"MG", 1, "frm_PesquisarEmpresa", "get", R"(<input name="txt_IE"><input type="submit" name="submit" value="Pesquisar">)", "txt_IE", "", -1},
    {"PA", 1, "frm_PesquisarEmpresa", "get", R"(<input name="txt_IE"><input type="submit" name="submit" value="Pesquisar">)", "txt_IE", "", -1},
    {"PI", 1, "frm_PesquisarEmpresa", "get", R"(<input name="txt_IE"><input type="submit" name="submit" value="Pesquisar">)", "txt_IE", "", -1},
    {"SC", 1, "frm_PesquisarEmpresa", "get", R"(<input name="txt_IE"><input type="submit" name="submit" value="Pesquisar">)", "txt_IE", "", -1},
    {"AP", 0, "", "get", R"(<input name="IE"><input type="submit" name="b1" value="Consultar">)", "IE", "", -1},
    {"AM", 1, "", "get", R"(<input name="cca"><input type="submit" name="b3" value="Consultar">)", "cca", "", -1},
    {"CE", 1, "ie", "get", R"(<input name="IE"><input type="submit" name="b1" value="Consultar">)", "IE", "", -1},
    // a field named "submit" hides the form's own submit()
    {"ES", 1, "frm_consulta", "post", R"(<input name="txt_ie"><input type="hidden" name="submit" value="1">)", "txt_ie", "", -1},
    {"GO", 1, "formConsultaCadastro", "get",
     R"(<input type="hidden" name="tipoConsulta" value=""><input name="txtCCE" onclick="this.form.tipoConsulta.value='CCE'"><input type="submit" name="btCCE" value="Consultar">)",
     "txtCCE", "", -1},
    {"MA", 2, "", "get", R"(<input name="ie">)", "ie", "", -1},
    {"MT", 2, "", "get", R"(<input name="ie"><input type="submit" name="BtnIE" value="Consultar">)", "ie", "", -1},
    {"MS", 1, "cadastro", "get", R"(<input name="inscricao"><input type="submit" name="bconsulta" value="Consultar">)", "inscricao", "", -1},
    {"PB", 1, "frmIE", "get", R"(<input name="IE"><input type="submit" name="B2" value="Consultar">)", "IE", "", -1},
    {"PR", 1, "form1", "post",
     R"(<input name="eCadicms"><input name="eNumImage"><input type="hidden" name="token" value="%TOKEN%"><input type="submit" name="b1" value="Consultar">)",
     "eCadicms", "eNumImage", 2},
    {"PE", 2, "", "get", R"(<input name="IE"><input type="submit" name="ConsultaIE" value="Consultar">)", "IE", "", -1},
    {"RJ", 1, "f_index", "post",
     R"(<input name="ie"><input name="cod_img"><input type="hidden" name="token" value="%TOKEN%"><input type="submit" name="b2" value="Consultar">)",
     "ie", "cod_img", 2},
    {"RN", 1, "", "get", R"(<input name="IE"><input type="submit" name="B2" value="Consultar">)", "IE", "", -1},
    {"RO", 0, "", "post",
     R"(<input name="NuDevedor"><input name="chave"><input type="hidden" name="token" value="%TOKEN%"><input type="submit" name="B1" value="Consultar">)",
     "NuDevedor", "chave", 6},
    {"RR", 0, "", "get", R"(<input name="IE"><input type="submit" name="b2" value="Consultar">)", "IE", "", -1},
    {"SP", 1, "pfe", "post",
     R"(<input type="hidden" name="servico" value=""><input name="ie"><input name="key"><input type="hidden" name="token" value="%TOKEN%"><input type="hidden" name="submit" value="1">)",
     "ie", "key", 3},
    {"SE", 1, "form", "get", R"(<input name="cdPessoaContribuinte"><input type="submit" name="enviarIe" value="Consultar">)", "cdPessoaContribuinte", "", -1},
    {"TO", 0, "", "get", R"(<input name="ie"><input type="submit" name="b2" value="Consultar">)", "ie", "", -1},
    {"DF", 0, "", "get", R"(<input name="cf_df"><input type="submit" name="consultar" value="Consultar">)", "cf_df", "", -1},
    {"RS", 0, "", "get", R"(<input name="ie_rs"><input type="submit" name="consultar" value="Consultar">)", "ie_rs", "", -1},
};

// Returns a pointer into the static table, or nullptr for an unknown state; queryPage then returns
// an empty page, and handleRequest falls through to 404.
const StatePage *pageOf(const QString &uf)
{
    for (const StatePage &p : statePages)
        if (uf.compare(QLatin1String(p.uf), Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

// Inline data URI used for the filler images, so they shift the picture's index without needing
// any path on this server.
const char pixel[] = "data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///ywAAAAAAQABAAACAUwAOw==";

QString escaped(const QString &s) { return s.toHtmlEscaped(); }

} // namespace

// Returns the first match, so a query field wins over a body field of the same name. A field sent
// without '=' is stored with a null value and comes back as an empty, non-null string, which keeps
// it distinct from a missing field.
QString PageServer::Request::field(const QString &name) const
{
    for (const auto &f : form)
        if (f.first == name)
            return f.second.isNull() ? QStringLiteral("") : f.second;
    return {};
}

PageServer::PageServer(QObject *parent)
    : QAbstractHttpServer(parent)
{
}

quint16 PageServer::start(quint16 port)
{
    // Kept so baseUrl and port() report the bound port; it stays 0 when listen fails.
    m_port = listen(QHostAddress::LocalHost, port);
    return m_port;
}

QString PageServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

QString PageServer::siteUrl(const QString &uf) const
{
    return baseUrl() + QStringLiteral("sintegra/") + uf.toLower() + QStringLiteral(".html");
}

void PageServer::setPage(const QString &path, const QByteArray &body, const QByteArray &contentType)
{
    // Replaces any earlier page for the path. Scripted pages are looked up before the built ones,
    // so they can override a state's query page, but a redirect on the same path still wins.
    m_pages.insert(path, {body, contentType});
}

void PageServer::setSituation(const QString &ie, const QString &situation)
{
    m_situations.insert(ie, situation);
}

void PageServer::setAnswer(const QString &uf, const QString &html, const QByteArray &charset)
{
    // Keyed in upper case, like the lookup in answerFor, so "sp" and "SP" script the same answer.
    m_answers.insert(uf.toUpper(), {html, charset});
}

// Leaves the token counter, issued codes and last code and image untouched, so tokens handed out
// before a reset stay valid and never repeat.
void PageServer::reset()
{
    m_hang = false;
    m_pages.clear();
    m_situations.clear();
    m_answers.clear();
    m_redirects.clear();
    m_requests.clear();
}

QList<PageServer::Request> PageServer::requestsTo(const QString &path) const
{
    QList<Request> out;
    // Compares the path only, without the query, so every captcha.png?t=N request matches
    // "/sintegra/captcha.png".
    for (const Request &r : m_requests)
        if (r.path == path)
            out.append(r);
    return out;
}

// Builds the page as one UTF-8 string: a heading, the decoy forms, any filler images and picture,
// then the state's form with its inputs.
QByteArray PageServer::queryPage(const QString &uf)
{
    const StatePage *p = pageOf(uf);
    if (!p)
        return {};
    QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Sintegra %1</title></head>"
                                  "<body><font>Consulta Pública ao Cadastro do Estado %1</font>")
                       .arg(QLatin1String(p->uf));
    for (int i = 0; i < p->formsBefore; ++i)
        html += QStringLiteral("<form name=\"busca%1\" action=\"/sintegra/busca\"><input name=\"q\"></form>").arg(i);
    QString inputs = QString::fromUtf8(p->inputs);
    if (p->imageIndex >= 0) {
        // Each load of a state's page issues a new token and code, and m_lastCode follows the
        // latest load, whichever state asked.
        const QString token = QString::number(++m_tokens);
        QString code;
        // 32 letters and digits; sizeof counts the terminating zero, hence the -1, so bounded(32)
        // picks indexes 0 to 31.
        static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
        for (int i = 0; i < 5; ++i)
            code += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet) - 1)]);
        m_codes.insert(token, code);
        m_lastCode = code;
        inputs.replace(QLatin1String("%TOKEN%"), token);
        for (int i = 0; i < p->imageIndex; ++i)
            html += QStringLiteral("<img src=\"%1\" width=\"1\" height=\"1\">").arg(QLatin1String(pixel));
        html += QStringLiteral("<img src=\"/sintegra/captcha.png?t=%1\" alt=\"código\">").arg(token);
    }
    // An empty name in the table means the form gets no name attribute at all.
    const QString name = *p->name ? QStringLiteral(" name=\"%1\"").arg(QLatin1String(p->name)) : QString();
    html += QStringLiteral("<form%1 method=\"%2\" action=\"/sintegra/%3/consulta\">%4</form></body></html>")
                .arg(name, QLatin1String(p->method), uf.toLower(), inputs);
    return html.toUtf8();
}

// Lays the situation out the way each state's page does: label cell, then the value in bold. For
// MG, PA and AL three extra cells (a date label, a date and a blank) sit between label and value,
// so the value is the fourth cell after the label.
QString PageServer::answerPage(const QString &uf, const QString &ie, const QString &situation)
{
    const QString u = uf.toUpper();
    const QString label = u == QLatin1String("SP")   ? QStringLiteral("Situação Atual:")
                          : u == QLatin1String("RJ") ? QStringLiteral("SITUAÇÃO CADASTRAL")
                                                     : QStringLiteral("Situação Cadastral Vigente:");
    // three more cells between label and situation on these states' pages
    const bool far = u == QLatin1String("MG") || u == QLatin1String("PA") || u == QLatin1String("AL");
    QString html = QStringLiteral("<table><tr><td><font>Consulta Pública ao Cadastro</font></td></tr>"
                                  "<tr><td><font>Inscrição Estadual:</font></td><td><font>%1</font></td></tr>"
                                  "<tr><td><font>%2</font></td>")
                       .arg(escaped(ie), label);
    if (far)
        html += QStringLiteral("<td><font>Data desta Situação:</font></td><td><font>01/01/2020</font></td>"
                               "<td><font>&nbsp;</font></td>");
    html += QStringLiteral("<td><font><b>%1</b></font></td></tr></table>").arg(escaped(situation));
    // Only RJ's answer carries a follow-up form, which posts to the path handleRequest answers
    // with a closing message.
    if (u == QLatin1String("RJ"))
        html += QStringLiteral("<form name=\"f_result\" method=\"post\" action=\"/sintegra/rj/resultado\">"
                               "<input type=\"hidden\" name=\"ac\" value=\"\"></form>");
    return html;
}

// A scripted answer for the state is sent as is, with no registration lookup and no code check.
// Otherwise the picture code is checked, and a wrong code gets an error text in place of the
// table.
QByteArray PageServer::answerFor(const QString &uf, const Request &r, QByteArray *contentType)
{
    const StatePage *p = pageOf(uf);
    QByteArray charset = "UTF-8";
    QString body;
    if (m_answers.contains(uf.toUpper())) {
        body = m_answers.value(uf.toUpper()).first;
        charset = m_answers.value(uf.toUpper()).second;
    } else {
        // For a state matching the path pattern but not in the table, such as "zz", the
        // registration is null and the answer falls back to HABILITADO.
        const QString ie = p ? r.field(QLatin1String(p->ieField)) : QString();
        // A code passes when the state has no code field, or when the submitted text uppercased
        // equals the code stored under the submitted token; a typed "ab2cd" matches the code
        // "AB2CD".
        const bool codeOk = !p || !*p->codeField
                            || r.field(QLatin1String(p->codeField)).toUpper()
                                   == m_codes.value(r.field(QStringLiteral("token")));
        QString situation = m_situations.value(ie);
        // Default situation: a registration "1239" gives NÃO HABILITADO and "1230" gives
        // HABILITADO.
        if (situation.isEmpty())
            situation = ie.endsWith(QLatin1Char('9')) ? QStringLiteral("NÃO HABILITADO") : QStringLiteral("HABILITADO");
        body = codeOk ? answerPage(uf, ie, situation) : QStringLiteral("<font>Código da imagem incorreto.</font>");
    }
    const QString html = QStringLiteral("<!DOCTYPE html><html><head><title>Sintegra</title></head><body>%1</body></html>")
                             .arg(body);
    *contentType = "text/html; charset=" + charset;
    // Latin-1 bytes are sent only for ISO-8859-1 in any case; any other charset name is still
    // labelled in the header but encoded as UTF-8.
    return charset.toUpper() == "ISO-8859-1" ? html.toLatin1() : html.toUtf8();
}

QByteArray PageServer::captcha(const QString &token)
{
    const QString code = m_codes.value(token, QStringLiteral("?????"));
    QImage img(160, 50, QImage::Format_RGB32);
    auto *rng = QRandomGenerator::global();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(200 + rng->bounded(56), 200 + rng->bounded(56), 200 + rng->bounded(56)));
    {
        // The painter lives in its own scope so painting has ended before the image is copied and
        // saved.
        QPainter painter(&img);
        QFont font;
        font.setPixelSize(30);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(20 + rng->bounded(60), 20, 90));
        painter.drawText(img.rect(), Qt::AlignCenter, code);
    }
    // Kept for lastImage so tests can compare it with what was sent.
    m_lastImage = img;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return png;
}

// Always returns true, so every request is answered here, including the 404 at the end, or left
// open when hanging.
bool PageServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    Request r;
    switch (request.method()) {
    case QHttpServerRequest::Method::Get: r.method = "GET"; break;
    case QHttpServerRequest::Method::Post: r.method = "POST"; break;
    default: r.method = "OTHER"; break;
    }
    r.path = request.url().path();
    r.query = request.query();
    r.body = request.body();
    r.headers = request.headers();
    // form fields: name=value pairs joined by '&', blanks as '+', the rest percent-encoded
    const auto fields = [&r](const QByteArray &encoded) {
        for (const QByteArray &pair : encoded.split('&')) {
            if (pair.isEmpty())
                continue;
            const int eq = pair.indexOf('=');
            const auto decode = [](QByteArray b) { return QString::fromUtf8(QByteArray::fromPercentEncoding(b.replace('+', ' '))); };
            r.form.append({decode(eq < 0 ? pair : pair.left(eq)), eq < 0 ? QString() : decode(pair.mid(eq + 1))});
        }
    };
    // The query is read fully encoded so the same decoder handles it as the body.
    fields(request.url().query(QUrl::FullyEncoded).toLatin1());
    // Body fields are parsed for any POST whatever its content type, and are appended after the
    // query's.
    if (r.method == "POST")
        fields(r.body);
    // Recorded and signalled before the hang check, so hung requests still show up in requests().
    m_requests.append(r);
    emit requestReceived(r);
    // Returns without creating a responder, so no reply is ever written.
    if (m_hang)
        return true; // the socket stays open, unanswered

    QHttpServerResponder responder = makeResponder(request, socket);
    auto send = [&](const QByteArray &body, const QByteArray &type) {
        responder.write(body, {{"Content-Type", type}, {"Cache-Control", "no-store"}});
    };
    // Redirects are checked first, so one overrides both scripted and built pages on that path.
    if (m_redirects.contains(r.path)) {
        responder.write(QByteArray(), {{"Location", m_redirects.value(r.path).toUtf8()}, {"Cache-Control", "no-store"}},
                        QHttpServerResponder::StatusCode::Found);
        return true;
    }
    if (m_pages.contains(r.path)) {
        send(m_pages.value(r.path).first, m_pages.value(r.path).second);
        return true;
    }
    // Lowercase only, so an uppercase state in the path falls through to 404.
    static const QRegularExpression page(QStringLiteral("^/sintegra/([a-z]{2})\\.html$"));
    static const QRegularExpression query(QStringLiteral("^/sintegra/([a-z]{2})/consulta$"));
    QRegularExpressionMatch m = page.match(r.path);
    if (m.hasMatch()) {
        const QByteArray html = queryPage(m.captured(1));
        // An empty page means an unknown state; the request drops through to the remaining checks
        // and ends as 404.
        if (!html.isEmpty()) {
            send(html, "text/html; charset=UTF-8");
            return true;
        }
    }
    m = query.match(r.path);
    if (m.hasMatch()) {
        QByteArray type;
        const QByteArray html = answerFor(m.captured(1), r, &type);
        send(html, type);
        return true;
    }
    if (r.path == QLatin1String("/sintegra/captcha.png")) {
        // The token comes from the t parameter that queryPage wrote into the img src.
        send(captcha(r.query.queryItemValue(QStringLiteral("t"))), "image/png");
        return true;
    }
    if (r.path == QLatin1String("/sintegra/rj/resultado")) {
        send("<!DOCTYPE html><html><body><font>Consulta encerrada.</font></body></html>", "text/html; charset=UTF-8");
        return true;
    }
    responder.write(QHttpServerResponder::StatusCode::NotFound);
    return true;
}

void PageServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Answers 404 for any request that reaches it.
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}
