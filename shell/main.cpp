// The host program: loads the telemarketing library as the ERP's shell does,
// hands it the connection settings and opens the desk.
//
//   telemarketing-shell [--modeless] [--screenshot FILE] [--library PATH] SETTINGS_FILE
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <dlfcn.h>
#include <exception>
#include <string>

using DBSyncXE_t = void (*)(void *, void *, const char *);
using SetEmpresa_t = void (*)(double);
using Ex_F_Telemarketing_t = void (*)(void *, bool);
using LibExit_t = void (*)();

static int fail(const std::string &message)
{
    std::fprintf(stderr, "telemarketing-shell: %s\n", message.c_str());
    return 1;
}

static int usage()
{
    return fail("usage: telemarketing-shell [--modeless] [--screenshot FILE] [--library PATH] SETTINGS_FILE");
}

int main(int argc, char **argv)
{
    bool modeless = false;
    std::string screenshot, settingsPath, library = TM_DEFAULT_LIBRARY;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--modeless") {
            modeless = true;
        } else if (a == "--screenshot" && i + 1 < argc) {
            screenshot = argv[++i];
        } else if (a == "--library" && i + 1 < argc) {
            library = argv[++i];
        } else if (!a.empty() && a[0] == '-') {
            return usage();
        } else if (settingsPath.empty()) {
            settingsPath = a;
        } else {
            return usage();
        }
    }
    if (settingsPath.empty())
        return usage();

    QFile settingsFile(QString::fromLocal8Bit(settingsPath.c_str()));
    if (!settingsFile.open(QIODevice::ReadOnly))
        return fail("cannot read settings file " + settingsPath);
    const QByteArray settings = settingsFile.readAll();

    if (!screenshot.empty()) {
        modeless = true; // rendered off screen, then the shell exits
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    void *handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return fail(std::string("cannot load library: ") + dlerror());
    auto dbSync = reinterpret_cast<DBSyncXE_t>(dlsym(handle, "DBSyncXE"));
    auto exDesk = reinterpret_cast<Ex_F_Telemarketing_t>(dlsym(handle, "Ex_F_Telemarketing"));
    auto libExit = reinterpret_cast<LibExit_t>(dlsym(handle, "LibExit"));
    if (!dbSync || !exDesk || !libExit)
        return fail("library lacks an entry point");

    QApplication app(argc, argv);
    int rc = 0;
    try {
        dbSync(nullptr, nullptr, settings.constData());
        if (!modeless) {
            exDesk(nullptr, true);
        } else {
            exDesk(nullptr, false);
            if (!screenshot.empty()) {
                QTimer::singleShot(300, &app, [&] {
                    QWidget *desk = nullptr;
                    for (QWidget *w : QApplication::topLevelWidgets())
                        if (w->objectName() == QLatin1String("F_Telemarketing"))
                            desk = w;
                    if (desk) {
                        // a common operator's screen size rather than the off-screen default
                        desk->setWindowState(Qt::WindowNoState);
                        desk->resize(1366, 768);
                        QCoreApplication::processEvents();
                    }
                    if (!desk || !desk->grab().save(QString::fromLocal8Bit(screenshot.c_str()), "PNG")) {
                        std::fprintf(stderr, "telemarketing-shell: cannot save %s\n", screenshot.c_str());
                        rc = 1;
                    }
                    app.quit();
                });
            }
            app.exec();
        }
        libExit();
    } catch (const std::exception &e) {
        std::string msg = e.what();
        for (char &c : msg)
            if (c == '\n' || c == '\r')
                c = ' ';
        try { libExit(); } catch (...) {}
        return fail(msg);
    }
    return rc;
}
