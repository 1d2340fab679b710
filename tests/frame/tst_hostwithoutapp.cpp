// A host without an application object: the module makes its own, uses it for
// the desk, and releases it at LibExit. Plain main: no QApplication here.
#include "support/testdb.h"

#include <QCoreApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <exception>
#include <string>

// On failure it prints the file, line and condition text and returns 1 from main, ending the run.
#define CHECK(cond)                                                          \
    do {                                                                     \
        if (!(cond)) {                                                       \
            std::fprintf(stderr, "FAIL %s:%d: %s\n", __FILE__, __LINE__, #cond); \
            return 1;                                                        \
        }                                                                    \
    } while (0)

// Runs one statement as the cluster's admin through the psql shell command and returns system's
// status; 0 means success. -X skips the user's startup file and -q quiets output.
static int psql(const TestCluster &c, const std::string &sql, const std::string &database = "postgres")
{
    const std::string cmd = "psql -X -q -h '" + c.socket.toStdString() + "' -p " + std::to_string(c.port) + " -U "
                            + c.admin.toStdString() + " -d " + database + " -c \"" + sql + "\" >/dev/null";
    return std::system(cmd.c_str());
}

int main()
{
    usePrivateUserFolders();
    // The offscreen platform lets the desk's widgets be created and shown without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const TestCluster &c = TestCluster::get();
    // The process id in the database name keeps parallel runs from sharing a database.
    const std::string db = "tm_t_noapp_" + std::to_string(::getpid());
    CHECK(psql(c, "CREATE DATABASE " + db + " TEMPLATE " + c.templateName.toStdString()) == 0);
    // the company the host switches to, one the login may use
    CHECK(psql(c, "INSERT INTO vanto_fis.empresa (codigo_empresa, razao_social) VALUES (2, 'DOIS');"
                  " INSERT INTO vanto.empresas_permitidas (usuario, empresa) VALUES (upper('" + c.login.toStdString() + "'), 2)",
               db) == 0);

    // RTLD_NOW resolves every symbol at load, so a missing one fails here and not at the first
    // call.
    void *lib = dlopen(TM_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    CHECK(lib);
    // Each entry point is cast to the signature this test calls it with; the check below makes
    // sure none came back null.
    auto dbSync = reinterpret_cast<void (*)(void *, void *, const char *)>(dlsym(lib, "DBSyncXE"));
    auto setEmpresa = reinterpret_cast<void (*)(double)>(dlsym(lib, "SetEmpresa"));
    auto exDesk = reinterpret_cast<void (*)(void *, bool)>(dlsym(lib, "Ex_F_Telemarketing"));
    auto libExit = reinterpret_cast<void (*)()>(dlsym(lib, "LibExit"));
    CHECK(dbSync && setEmpresa && exDesk && libExit);

    // No application object may exist yet; the library must create its own inside these calls.
    CHECK(QCoreApplication::instance() == nullptr);
    // The settings text has one key per line: server as host:port/database, then user name and
    // password.
    const std::string settings = "server name=127.0.0.1:" + std::to_string(c.port) + "/" + db + "\nuser name="
                                 + c.login.toStdString() + "\npassword=" + c.loginPassword.toStdString() + "\n";
    bool failed = false;
    try {
        dbSync(nullptr, nullptr, settings.c_str());
        setEmpresa(2);
        // The desk is opened with null for its first argument; afterwards it must be a visible
        // top-level widget named F_Telemarketing.
        exDesk(nullptr, false);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        failed = true;
    }
    CHECK(!failed);
    CHECK(QCoreApplication::instance() != nullptr);
    bool deskShown = false;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("F_Telemarketing") && w->isVisible())
            deskShown = true;
    CHECK(deskShown);

    // a failing connection reaches the host as an exception with the database's message
    std::string message;
    try {
        // Nothing listens on port 1, so the connection fails and must come back as a
        // std::exception with a message.
        dbSync(nullptr, nullptr, "SERVER NAME=127.0.0.1:1/none\nUSER NAME=x\n");
    } catch (const std::exception &e) {
        message = e.what();
    }
    CHECK(!message.empty());

    // LibExit must release the application object the library created.
    libExit();
    CHECK(QCoreApplication::instance() == nullptr);
    // FORCE drops the database even when connections are still open. The status is not checked,
    // since every check has already passed.
    psql(c, "DROP DATABASE IF EXISTS " + db + " WITH (FORCE)");
    std::puts("PASS host without application object");
    return 0;
}
