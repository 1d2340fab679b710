// The registry check in the browser engine, off screen, against the page server
// on loopback: form filling per state, picture codes, reading the answer,
// missing sites, and remote failures that must end within the wait bound.
#include "controls/DataGrid.h"
#include "dataset/dataset.h"
#include "frame/errors.h"
#include "frame/session.h"
#include "registry/screens/TF_Sintegra.h"
#include "registry/screens/TF_TelemarketingSintegraZorodidu.h"
#include "registry/sintegra.h"
#include "support/pageserver.h"
#include "support/testdb.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QWebEngineView>
#include <QTemporaryDir>

namespace {

// Stands for the operator: modal screens run for real (off screen), messages
// are recorded and answered with OK.
class Operator : public Dialogs::Handler {
public:
    // Installs itself as the dialog handler for its lifetime and puts the previous handler back
    // when destroyed. This way each test's Operator sees only that test's dialogs.
    Operator() : m_previous(Dialogs::handler()) { Dialogs::setHandler(this); }
    ~Operator() override { Dialogs::setHandler(m_previous); }

    QMessageBox::StandardButton message(const Dialogs::Message &m) override
    {
        // Keeps every message for the test to inspect and answers it with OK.
        messages.append(m);
        return QMessageBox::Ok;
    }
    int execModal(QWidget *screen) override
    {
        // Only QDialog screens are run, through exec(). Any other widget is not shown and counts
        // as result 0.
        auto *dialog = qobject_cast<QDialog *>(screen);
        return dialog ? dialog->exec() : 0;
    }

    QList<Dialogs::Message> messages;

private:
    Dialogs::Handler *m_previous;
};

// The same picture, whatever colour space the decoder tagged it with.
bool samePixels(const QImage &a, const QImage &b)
{
    // Both pictures are converted to RGB32 first, so images decoded into different formats still
    // compare equal when their pixels match.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    // A null first picture or any difference in size counts as a mismatch. A null second picture
    // is caught by its size.
    if (x.isNull() || x.size() != y.size())
        return false;
    // Rows are compared byte by byte over bytesPerLine().
    for (int row = 0; row < x.height(); ++row)
        if (memcmp(x.constScanLine(row), y.constScanLine(row), size_t(x.bytesPerLine())) != 0)
            return false;
    return true;
}

struct Outcome {
    int result = 99;
    QString situation;
    QByteArray page;
};

} // namespace

class SintegraTest : public QObject {
    Q_OBJECT

    PageServer m_server;
    // Holds the settings copies that useTimeout() writes.
    QTemporaryDir m_dir;
    // The settings path found in the environment at start, which is copied for every bound.
    QString m_baseSettings;

    // The module's settings with another wait bound.
    void useTimeout(int ms)
    {
        QFile base(m_baseSettings);
        // A failed QVERIFY here is recorded as a failure, but it ends only this helper, not the
        // calling test.
        QVERIFY(base.open(QIODevice::ReadOnly));
        // Writes one file per bound: a copy of the base settings with a registry section and
        // timeout_ms appended. The environment variable is then pointed at that copy.
        const QString path = m_dir.filePath(QStringLiteral("registry-%1.ini").arg(ms));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(base.readAll() + "\n[registry]\ntimeout_ms=" + QByteArray::number(ms) + "\n");
        out.close();
        QVERIFY(out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        qputenv("TELEMARKETING_SETTINGS", QFile::encodeName(path));
    }

    void setSite(const QString &uf, const QVariant &site)
    {
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_mat.estado SET site_sintegra = :site WHERE uf = :uf"),
                                      {{QStringLiteral("site"), site}, {QStringLiteral("uf"), uf}});
    }
    // A state's page on a loopback port where nothing listens.
    void setRefusedSite(const QString &uf)
    {
        // Listens on a port the system picks and then closes it, so the URL names a loopback port
        // that had a listener a moment ago and has none now.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        setSite(uf, QStringLiteral("http://127.0.0.1:%1/sintegra/%2.html").arg(port).arg(uf.toLower()));
    }

    // Runs one check; the operator types the picture code (in lower case) when asked.
    static Outcome consulta(TF_Sintegra &dlg, const QString &uf, const QString &ie, PageServer *codes = nullptr)
    {
        // The handler is tied to dlg, so it goes away with the dialog. The code is typed in lower
        // case, yet captchaStates() expects the form to send captchaCode() as the server gives it.
        if (codes)
            QObject::connect(&dlg, &TF_Sintegra::codigoSolicitado, &dlg, [&dlg, codes] {
                QTest::keyClicks(dlg.edtCodigo, codes->captchaCode().toLower());
                dlg.btnOK->click();
            });
        Outcome o;
        // The result comes back from this call only after the handler above has answered any
        // picture prompt raised during it.
        o.result = dlg.ConsultarIE(uf, ie, o.situation, o.page);
        return o;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TestDatabase &db = TestDatabase::instance();
        db.loadFixture(QStringLiteral("registry"));
        // Saves the original settings path before useTimeout() replaces the environment variable.
        m_baseSettings = qEnvironmentVariable("TELEMARKETING_SETTINGS");
        useTimeout(30000);
        db.connectModule();
        QVERIFY(m_server.start() != 0);
    }

    void init()
    {
        // Each test starts from the server's default pages, the 30-second bound, and every state's
        // site set to this server at sintegra/<uf in lower case>.html. Tests that change any of
        // these need no undo.
        m_server.reset();
        useTimeout(30000);
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_mat.estado SET site_sintegra = :base || lower(uf) || '.html'"),
                                      {{QStringLiteral("base"), m_server.baseUrl() + QStringLiteral("sintegra/")}});
    }

    void plainStates_data()
    {
        QTest::addColumn<QString>("uf");
        QTest::addColumn<QString>("ie");
        QTest::addColumn<QString>("field");
        // The third column is the form field name under which the state's page sends the
        // registration.
        QTest::newRow("form by index, button") << "AC" << "0100000011" << "IE";
        QTest::newRow("form by index, submitted") << "MA" << "1200000011" << "ie";
        QTest::newRow("form by name") << "CE" << "0600000011" << "IE";
        QTest::newRow("shadowed form.submit") << "ES" << "0800000011" << "txt_ie";
        QTest::newRow("click, then fill") << "GO" << "1000000011" << "txtCCE";
        // Quotes, a closing script tag, a U+2028 line separator, an accented letter and a
        // backslash must all reach the server unchanged, since plainStates() compares the sent
        // field with ie.
        QTest::newRow("quotes and a script end")
            << "AC" << QStringLiteral("12\"3'</script><script>x()</script>") + QChar(0x2028) + QStringLiteral("é\\") << "IE";
    }
    void plainStates()
    {
        QFETCH(QString, uf);
        QFETCH(QString, ie);
        QFETCH(QString, field);
        Operator op;
        TF_Sintegra dlg;
        const Outcome o = consulta(dlg, uf, ie);
        QCOMPARE(o.result, 0);
        QCOMPARE(o.situation, QStringLiteral("HABILITADO"));
        QVERIFY(o.page.contains("HABILITADO"));
        // The answer file name is fixed, whatever the state.
        QCOMPARE(dlg.vHTMLFile, QStringLiteral("result.html"));
        const auto sent = m_server.requestsTo(QStringLiteral("/sintegra/%1/consulta").arg(uf.toLower()));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().field(field), ie);
        // The GO page must also send its query type.
        if (uf == QLatin1String("GO"))
            QCOMPARE(sent.first().field(QStringLiteral("tipoConsulta")), QStringLiteral("CCE"));
        // None of these states fetches a picture or raises a message.
        QVERIFY(m_server.requestsTo(QStringLiteral("/sintegra/captcha.png")).isEmpty());
        QCOMPARE(op.messages.size(), 0);
    }

    void captchaStates_data()
    {
        QTest::addColumn<QString>("uf");
        QTest::addColumn<QString>("ieField");
        QTest::addColumn<QString>("codeField");
        QTest::newRow("SP") << "SP" << "ie" << "key";
        QTest::newRow("RJ") << "RJ" << "ie" << "cod_img";
        QTest::newRow("PR") << "PR" << "eCadicms" << "eNumImage";
        QTest::newRow("RO") << "RO" << "NuDevedor" << "chave";
    }
    void captchaStates()
    {
        QFETCH(QString, uf);
        QFETCH(QString, ieField);
        QFETCH(QString, codeField);
        Operator op;
        TF_Sintegra dlg;
        bool panelShown = false;
        // Checks, at the moment the code is asked for, that the code panel is shown and the
        // waiting label hidden. It is connected before consulta() adds the typing handler, so it
        // runs first.
        connect(&dlg, &TF_Sintegra::codigoSolicitado, this, [&] {
            panelShown = dlg.pnlChave->isVisible() && dlg.lblAguardeImagem->isHidden();
        });
        const QString ie = QStringLiteral("3500000011");
        const Outcome o = consulta(dlg, uf, ie, &m_server);
        QCOMPARE(o.result, 0);
        QCOMPARE(o.situation, QStringLiteral("HABILITADO"));
        QVERIFY(panelShown);
        // the picture shown is the one the page loaded: it was fetched once
        QCOMPARE(m_server.requestsTo(QStringLiteral("/sintegra/captcha.png")).size(), 1);
        QVERIFY(samePixels(dlg.imgCaptcha->pixmap().toImage(), m_server.lastImage()));
        const auto sent = m_server.requestsTo(QStringLiteral("/sintegra/%1/consulta").arg(uf.toLower()));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().field(ieField), ie);
        // The form sends the server's code as it was given, although it was typed in lower case,
        // together with a non-empty token.
        QCOMPARE(sent.first().field(codeField), m_server.captchaCode());
        QVERIFY(!sent.first().field(QStringLiteral("token")).isEmpty());
        if (uf == QLatin1String("SP"))
            QCOMPARE(sent.first().field(QStringLiteral("servico")), QStringLiteral("ie"));
        // RJ's follow-up request may arrive after ConsultarIE returns, so the test waits for it
        // with QTRY.
        if (uf == QLatin1String("RJ")) {
            QTRY_COMPARE(m_server.requestsTo(QStringLiteral("/sintegra/rj/resultado")).size(), 1);
            QCOMPARE(m_server.requestsTo(QStringLiteral("/sintegra/rj/resultado")).first().field(QStringLiteral("ac")),
                     QStringLiteral("retorno"));
        }
        QCOMPARE(op.messages.size(), 0);
    }

    void answers_data()
    {
        QTest::addColumn<QString>("uf");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QByteArray>("charset");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("situation");
        const QString ie = QStringLiteral("0100000011");
        // Builds a state's answer page with the given situation text through PageServer.
        const auto page = [&](const char *uf, const char *situation) {
            return PageServer::answerPage(QLatin1String(uf), ie, QString::fromUtf8(situation));
        };
        QTest::newRow("next element") << "AC" << page("AC", "ATIVA") << QByteArray("UTF-8") << 0 << "ATIVA";
        QTest::newRow("fourth element (MG)") << "MG" << page("MG", "HABILITADO") << QByteArray("UTF-8") << 0 << "HABILITADO";
        // Negative texts give 1, and the text is kept as shown, accents and case included.
        QTest::newRow("fourth element, negative (MG)") << "MG" << page("MG", "NÃO HABILITADO") << QByteArray("UTF-8") << 1
                                                       << "NÃO HABILITADO";
        // When one page holds two answers, the situation read is the later one.
        QTest::newRow("two labels, the later wins") << "AC" << page("AC", "HABILITADO") + page("AC", "NÃO HABILITADO")
                                                    << QByteArray("UTF-8") << 1 << "NÃO HABILITADO";
        // With no situation label, the result is 1 and the situation is empty.
        QTest::newRow("no label") << "AC" << "<font>Consulta indisponível no momento.</font>" << QByteArray("UTF-8") << 1
                                  << "";
        QTest::newRow("Ativa") << "AC" << page("AC", "Ativa") << QByteArray("UTF-8") << 0 << "Ativa";
        QTest::newRow("Não habilitado") << "AC" << page("AC", "Não habilitado") << QByteArray("UTF-8") << 1
                                        << "Não habilitado";
        QTest::newRow("NAO HABILITADO") << "AC" << page("AC", "NAO HABILITADO") << QByteArray("UTF-8") << 1
                                        << "NAO HABILITADO";
        QTest::newRow("INATIVO") << "AC" << page("AC", "INATIVO") << QByteArray("UTF-8") << 1 << "INATIVO";
        // When the page is served as ISO-8859-1, the accented text must still come out the same.
        QTest::newRow("ISO-8859-1") << "AC" << page("AC", "NÃO HABILITADO") << QByteArray("ISO-8859-1") << 1
                                    << "NÃO HABILITADO";
    }
    void answers()
    {
        QFETCH(QString, uf);
        QFETCH(QString, html);
        QFETCH(QByteArray, charset);
        QFETCH(int, result);
        QFETCH(QString, situation);
        // Replaces the state's answer page with html, served under the given charset.
        m_server.setAnswer(uf, html, charset);
        Operator op;
        TF_Sintegra dlg;
        const Outcome o = consulta(dlg, uf, QStringLiteral("0100000011"));
        QCOMPARE(o.result, result);
        QCOMPARE(o.situation, situation);
        // the answer is kept as text of the system's code page
        QVERIFY(o.page.contains(situation.toUtf8()));
        // The kept text has no <body tag. For the no-label row, the empty situation is always
        // contained.
        QVERIFY(!o.page.contains("<body"));
        QCOMPARE(op.messages.size(), 0);
    }

    // An attachment per stored answer, exactly as it was read.
    void attachment()
    {
        Operator op;
        TF_Sintegra dlg;
        const Outcome o = consulta(dlg, QStringLiteral("AC"), QStringLiteral("0100000011"));
        QCOMPARE(o.result, 0);
        // Attaches the same answer twice, and both rows must be written.
        for (int i = 0; i < 2; ++i)
            dlg.inclui_anexo(21, QStringLiteral("ignorado.html"), Sintegra::observacaoPedido(7654321), o.situation);
        QSqlQuery q = TestDatabase::instance().exec(QStringLiteral(
            "SELECT anexo, nome_anexo, observacao, situacao_sintegra, usuario = upper(:login), data IS NOT NULL"
            "  FROM vanto_fin.anexo_cliente WHERE codigo_cliente = 21 ORDER BY id_anexo"),
            {{QStringLiteral("login"), TestCluster::get().login}});
        int rows = 0;
        while (q.next()) {
            ++rows;
            QCOMPARE(q.value(0).toByteArray(), o.page);
            // The file name passed in is ignored, and both rows are named result.html.
            QCOMPARE(q.value(1).toString(), QStringLiteral("result.html"));
            QCOMPARE(q.value(2).toString(), QStringLiteral("Consulta Sintegra referente ao Pedido: 7654321"));
            QCOMPARE(q.value(3).toString(), QStringLiteral("HABILITADO"));
            // The row's user is the login in upper case, and a date is set.
            QVERIFY(q.value(4).toBool());
            QVERIFY(q.value(5).toBool());
        }
        QCOMPARE(rows, 2);
        // Empties the whole table, fixture rows included. QtTest runs slots in declaration order,
        // so the review tests below start with no attachments.
        TestDatabase::instance().exec(QStringLiteral("DELETE FROM vanto_fin.anexo_cliente"));
    }

    void noSite_data()
    {
        QTest::addColumn<QVariant>("site");
        // Covers a null string, an empty string, and four addresses that are not http: a local
        // file, a script, ftp on the test server's own host and port, and one with no scheme.
        QTest::newRow("null") << QVariant(QMetaType(QMetaType::QString));
        QTest::newRow("empty") << QVariant(QString());
        QTest::newRow("file") << QVariant(QStringLiteral("file:///etc/passwd"));
        QTest::newRow("javascript") << QVariant(QStringLiteral("javascript:alert(1)"));
        QTest::newRow("ftp") << QVariant(m_server.baseUrl().replace(QLatin1String("http:"), QLatin1String("ftp:")));
        QTest::newRow("no scheme") << QVariant(QStringLiteral("127.0.0.1:18081/sintegra/to.html"));
    }
    void noSite()
    {
        QFETCH(QVariant, site);
        setSite(QStringLiteral("TO"), site);
        Operator op;
        TF_Sintegra dlg;
        QString situation;
        QByteArray page;
        // Without a usable site, the check throws SilentAbort after one information message, and
        // no request reaches the server.
        QVERIFY_THROWS_EXCEPTION(SilentAbort, dlg.ConsultarIE(QStringLiteral("TO"), QStringLiteral("1"), situation, page));
        QCOMPARE(op.messages.size(), 1);
        QCOMPARE(op.messages.first().kind, Dialogs::Kind::Information);
        QCOMPARE(op.messages.first().text, QStringLiteral("Site não cadastrado para o EstadoTO"));
        QVERIFY(m_server.requests().isEmpty());
    }

    void stateWithoutRow()
    {
        Operator op;
        TF_Sintegra dlg;
        QString situation;
        QByteArray page;
        // A state with no row gives -1 with no message, unlike the abort in noSite().
        QCOMPARE(dlg.ConsultarIE(QStringLiteral("XX"), QStringLiteral("1"), situation, page), -1);
        QCOMPARE(op.messages.size(), 0);
        QVERIFY(m_server.requests().isEmpty());
    }

    void remoteFailures_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("timeout");
        // Here the query page itself never answers.
        QTest::newRow("page never loads") << "hang" << 1500;
        // the bound is per wait: the query page must load within it first
        QTest::newRow("answer never comes") << "hang answer" << 10000;
        // Here nothing listens on the state's port.
        QTest::newRow("refused port") << "refused" << 1500;
    }
    void remoteFailures()
    {
        QFETCH(QString, mode);
        QFETCH(int, timeout);
        useTimeout(timeout);
        // In "hang answer", the server starts hanging after the first request. The connection is
        // queued so that request is still answered, and single-shot so this happens once.
        if (mode == QLatin1String("hang")) {
            m_server.setHang(true);
        } else if (mode == QLatin1String("hang answer")) {
            // the query page is answered, then nothing more
            connect(&m_server, &PageServer::requestReceived, this, [this] { m_server.setHang(true); },
                    Qt::ConnectionType(Qt::SingleShotConnection | Qt::QueuedConnection));
        } else {
            setRefusedSite(QStringLiteral("AC"));
        }
        Operator op;
        TF_Sintegra dlg;
        const Outcome o = consulta(dlg, QStringLiteral("AC"), QStringLiteral("0100000011"));
        // Every failure ends as -1, with an empty page and a single warning.
        QCOMPARE(o.result, -1);
        QVERIFY(o.page.isEmpty());
        QCOMPARE(op.messages.size(), 1);
        QCOMPARE(op.messages.first().kind, Dialogs::Kind::Warning);
        if (mode == QLatin1String("refused")) {
            // For a refused port only the prefix is fixed, and the rest of the text follows the
            // failure.
            QVERIFY2(op.messages.first().text.startsWith(Sintegra::msgFalhaPagina(QStringLiteral("AC"), QString())),
                     qPrintable(op.messages.first().text));
        } else {
            // A hang reports the bound in force. When the page never loaded, no query was sent.
            // Otherwise the query was sent once and never answered.
            QCOMPARE(op.messages.first().text, Sintegra::msgSemResposta(QStringLiteral("AC"), timeout));
            QCOMPARE(m_server.requestsTo(QStringLiteral("/sintegra/ac/consulta")).size(), mode == QLatin1String("hang") ? 0 : 1);
        }
    }

    // A verdict comes only from the state's own page, within a bounded size, and
    // the state's page is never shown in place of a picture it will not hand over.
    void answersOnlyFromTheState_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("answer redirected elsewhere") << "elsewhere";
        QTest::newRow("answer too large") << "large";
        QTest::newRow("picture from elsewhere") << "picture";
    }
    void answersOnlyFromTheState()
    {
        QFETCH(QString, mode);
        PageServer other;
        // A second server gives a different origin on loopback.
        QVERIFY(other.start() != 0);
        QString uf = QStringLiteral("AC");
        QString expected;
        if (mode == QLatin1String("elsewhere")) {
            // Redirects the state's query to the other server.
            m_server.setRedirect(QStringLiteral("/sintegra/ac/consulta"), other.baseUrl() + QStringLiteral("sintegra/ac/consulta"));
            expected = Sintegra::msgOutraOrigem(uf, QUrl(other.baseUrl()));
        } else if (mode == QLatin1String("large")) {
            // A valid answer followed by 3 << 20 filler characters, which is over three million.
            m_server.setAnswer(uf, QStringLiteral("<html><body><font>Situação Atual:</font><font>HABILITADO</font>")
                                       + QString(3 << 20, QLatin1Char('x')) + QStringLiteral("</body></html>"));
            expected = Sintegra::msgFalhaPagina(uf, QStringLiteral("a resposta tem "));
        } else {
            uf = QStringLiteral("SP");
            // An SP page whose fourth image, the picture, is served by the other server.
            m_server.setPage(QStringLiteral("/sintegra/sp.html"),
                             "<!DOCTYPE html><html><body><img><img><img><img src=\"" + other.baseUrl().toUtf8()
                                 + "sintegra/captcha.png?t=1\"><form name=\"pfe\"></form></body></html>");
            expected = Sintegra::msgSemImagem(uf);
        }
        // Counted beforehand to show that no attachment is written on any of these failures.
        const int attachments = adminValue(QStringLiteral("SELECT count(*) FROM vanto_fin.anexo_cliente")).toInt();
        Operator op;
        TF_Sintegra dlg;
        const Outcome o = consulta(dlg, uf, QStringLiteral("0100000011"), &m_server);
        QCOMPARE(o.result, -1);
        QVERIFY(o.page.isEmpty());
        QCOMPARE(op.messages.size(), 1);
        QVERIFY2(op.messages.first().text.startsWith(expected), qPrintable(op.messages.first().text));
        // No browser view is left inside the dialog.
        QVERIFY(dlg.findChildren<QWebEngineView *>().isEmpty());
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM vanto_fin.anexo_cliente")).toInt(), attachments);
    }

    // A query of the review that gives no verdict is told once, with its reason.
    void reviewTellsOnce()
    {
        setRefusedSite(QStringLiteral("AC"));
        Operator op;
        TF_TelemarketingSintegraZorodidu screen(PedidoSintegra{1234567, 20, 100, 1});
        screen.show();
        screen.btnSelecionaTodos->click();
        // Exactly one message: the review's heading followed by the check's own failure text, with
        // no separate second warning.
        screen.btnConsultar->click();
        QCOMPARE(op.messages.size(), 1);
        QVERIFY2(op.messages.first().text.startsWith(QStringLiteral("Não foi possível consultar!\r\n")
                                                      + Sintegra::msgFalhaPagina(QStringLiteral("AC"), QString())),
                 qPrintable(op.messages.first().text));
    }

    // The review screen over the local pages: active companies get the answer
    // attached, the one the registry calls not active is blocked.
    void reviewAgainstThePages()
    {
        Operator op;
        TF_TelemarketingSintegraZorodidu screen(PedidoSintegra{1234567, 20, 100, 1});
        screen.show();
        QCOMPARE(screen.cbZorodidu->currentText(), QStringLiteral("REDE NORTE INTERMEDIAÇÕES"));
        QVERIFY(screen.btnConsultar->isEnabled());
        // The legend stays disabled until a query has run.
        QVERIFY(!screen.pnlLegenda->isEnabled());
        screen.btnSelecionaTodos->click();
        screen.btnConsultar->click();
        QCOMPARE(op.messages.size(), 0);
        QVERIFY(screen.pnlLegenda->isEnabled());
        QSqlQuery q = TestDatabase::instance().exec(QStringLiteral(
            "SELECT codigo_cliente, observacao, situacao_sintegra FROM vanto_fin.anexo_cliente ORDER BY codigo_cliente"));
        QList<int> attached;
        while (q.next()) {
            attached << q.value(0).toInt();
            QCOMPARE(q.value(1).toString(), QStringLiteral("Consulta Sintegra referente ao Pedido: 1234567"));
            QCOMPARE(q.value(2).toString(), QStringLiteral("HABILITADO"));
        }
        // 21, 24 and 25 were attached as active for this order, while 23 got a block instead.
        QCOMPARE(attached, (QList<int>{21, 24, 25}));
        QCOMPARE(adminValue(QStringLiteral("SELECT string_agg(codigo_cliente || ':' || motivo, ',') FROM "
                                           "vanto_fin.historico_bloqueio_cliente WHERE id_historico_bloqueio > 0")),
                 QVariant(QStringLiteral("23:CLIENTE NAO HABILITADO NO SITE DO SINTEGRA")));
        QCOMPARE(screen.consultou(), 4);
        QCOMPARE(screen.habilitados(), 3);
    }
};

TM_TEST_MAIN(SintegraTest)
#include "tst_sintegra.moc"
