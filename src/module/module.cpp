/*
 * Carries out the host's calls. load wires the features and creates the session component, dbSync
 * connects it from the host's settings text, exTelemarketing shows the desk, and libExit tears
 * everything down. The desk lives in F_Telemarketing, the connection in Global_Library, and
 * ownApplication is set only when the module made the QApplication itself.
 */
#include "module/module.h"
#include "attendance/screens/TF_TelemarketingAtendimento.h"
#include "controls/TReconcileErrorForm.h"
#include "controls/uiservices.h"
#include "controls/widgethelpers.h"
#include "desk/screens/TF_Telemarketing.h"
#include "orders/TDMTelemarketing.h"
#include "controls/dialogs.h"
#include "frame/errors.h"
#include "frame/helpers.h"
#include "frame/session.h"
#include "frame/settings.h"

#include <QApplication>

namespace Module {

const char *const ClockWarning = "Data/hora do servidor é muito diferente do computador local.";

namespace {
QApplication *ownApplication = nullptr;

// The module reuses the host's application object, or makes its own.
void ensureApplication()
{
    if (QCoreApplication::instance()) {
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            throw TmError(QStringLiteral("O programa hospedeiro não tem interface gráfica"));
        return;
    }
    // argc and argv are static because QApplication keeps referring to them for its whole life.
    static int argc = 1;
    static char name[] = "telemarketing";
    static char *argv[] = {name, nullptr};
    ownApplication = new QApplication(argc, argv);
}

void releaseDesk()
{
    if (F_Telemarketing) {
        TF_Telemarketing *desk = F_Telemarketing;
        // The global is cleared before the delete, so nothing reaches a desk that is being
        // destroyed.
        F_Telemarketing = nullptr;
        desk->hide();
        delete desk;
    }
}
} // namespace

void compose()
{
    TDMTelemarketing::setReconcileHandler(TrataErroReconciliacao);
    TF_Telemarketing::setAttendanceOpener(&TF_TelemarketingAtendimento::openFromDesk);
}

void load()
{
    installUserInterfaceServices();
    compose();
    // Repeated loads reinstall the handlers but keep the existing session component.
    if (!Global_Library)
        Global_Library = new TGlobal_Library();
}

void dbSync(const char *settingsText)
{
    ensureApplication();
    load();
    // A null settings text parses as empty, leaving every setting empty.
    const ConnectionSettings s = ConnectionSettings::parse(QByteArray(settingsText ? settingsText : ""));
    Global_Library->setConnectionSettings(s.value(QStringLiteral("SERVER NAME")), s.value(QStringLiteral("USER NAME")),
                                          s.value(QStringLiteral("PASSWORD")),
                                          s.value(QStringLiteral("DEFAULT COMPANY")));
    Global_Library->open();
}

void setEmpresa(double codigo)
{
    if (!Global_Library)
        throw TmError(QStringLiteral("Conexão com o banco de dados não iniciada"));
    Global_Library->SetEmpresa(codigo);
}

bool clocksTooFarApart(const QDateTime &server, const QDateTime &local)
{
    const qint64 limit = 3 * 3600 * 1000LL;
    // The limit is 10,800,000 ms: a server 4 hours ahead gives 14,400,000 and is too far apart;
    // exactly 3 hours is not.
    const qint64 diff = local.msecsTo(server); // server - local
    return diff > limit || diff < -limit;
}

void exTelemarketing(bool modal)
{
    ensureApplication();
    releaseDesk(); // a new call replaces the previous desk
    auto *desk = new TF_Telemarketing();
    F_Telemarketing = desk;
    QDateTime server, local;
    try {
        server = DataHoraServidor();
        local = QDateTime::currentDateTime();
    } catch (...) {
        // When the server time cannot be read, the new desk is dropped and the error goes on to
        // the host.
        releaseDesk();
        throw;
    }
    fillScreen(desk);
    if (!modal) {
        desk->showMaximized();
        // Non-modal: the desk stays alive until the next call or libExit, and the clocks are not
        // compared.
        return;
    }
    if (clocksTooFarApart(server, local)) {
        // In the modal path, clocks too far apart show only the warning and never the desk.
        Dialogs::warning(QString::fromUtf8(ClockWarning));
    } else {
        desk->setWindowState(desk->windowState() | Qt::WindowMaximized);
        Dialogs::execModal(desk);
    }
    releaseDesk();
}

void libExit()
{
    releaseDesk(); // screens go before the connection
    delete Global_Library;
    Global_Library = nullptr;
    // Only an application the module created is deleted; the host's own is left alone.
    if (ownApplication) {
        delete ownApplication;
        ownApplication = nullptr;
    }
}

} // namespace Module
