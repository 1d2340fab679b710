// The registry check against the local pages: the browser engine's start-up
// (first page of the process), then one plain-state check end to end (dialog,
// page load, fill, submit, answer read, attachment written) on a warm engine.
#include "controls/dialogs.h"
#include "frame/session.h"
#include "registry/screens/TF_Sintegra.h"
#include "registry/sintegra.h"
#include "support/pageserver.h"
#include "support/testdb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QWebEnginePage>
#include <benchmark/benchmark.h>

namespace {

PageServer *server = nullptr;

// Modal screens run off screen; a message is a failure, answered at once.
class Unattended : public Dialogs::Handler {
public:
    QMessageBox::StandardButton message(const Dialogs::Message &m) override
    {
        qCritical("unexpected message: %s", qPrintable(m.text));
        ++messages;
        return QMessageBox::Ok;
    }
    int execModal(QWidget *screen) override
    {
        auto *dialog = qobject_cast<QDialog *>(screen);
        return dialog ? dialog->exec() : 0;
    }
    int messages = 0;
};
Unattended unattended;

void setUp()
{
    if (server)
        return;
    TestDatabase &db = TestDatabase::instance();
    db.loadFixture(QStringLiteral("registry"));
    db.connectModule();
    server = new PageServer;
    if (server->start() == 0)
        qFatal("page server: cannot listen");
    db.exec(QStringLiteral("UPDATE vanto_mat.estado SET site_sintegra = :base || lower(uf) || '.html'"),
            {{QStringLiteral("base"), server->baseUrl() + QStringLiteral("sintegra/")}});
}

// The first page of the process: the engine and its helper processes start.
void BM_BrowserStartup(benchmark::State &state)
{
    setUp();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QWebEnginePage page;
        QEventLoop loop;
        QObject::connect(&page, &QWebEnginePage::loadFinished, &loop, &QEventLoop::quit);
        page.load(QUrl(server->siteUrl(QStringLiteral("ac"))));
        loop.exec();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_BrowserStartup)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PlainCheck(benchmark::State &state)
{
    setUp();
    QString situation;
    QByteArray page;
    {
        // not timed: the engine is up before the first timed check
        TF_Sintegra warm;
        warm.ConsultarIE(QStringLiteral("AC"), QStringLiteral("0100000011"), situation, page);
    }
    for (auto _ : state) {
        TF_Sintegra dlg;
        if (dlg.ConsultarIE(QStringLiteral("AC"), QStringLiteral("0100000011"), situation, page) != Sintegra::Active)
            state.SkipWithError("the check gave no active verdict");
        dlg.inclui_anexo(21, QStringLiteral("result.html"), Sintegra::observacaoPedido(1234567), situation);
    }
}
BENCHMARK(BM_PlainCheck)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    usePrivateUserFolders();
    QApplication app(argc, argv);
    Dialogs::setHandler(&unattended);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete server;
    TestDatabase::release();
    return unattended.messages > 0 ? 1 : 0;
}
