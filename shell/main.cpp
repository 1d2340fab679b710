// The host program: loads the telemarketing library as the ERP's shell does,
// hands it the connection settings and opens the desk.
//
//   telemarketing-shell [--modeless] [--screenshot FILE [--size WxH] [--watchdog SECONDS]] [--library PATH] SETTINGS_FILE
#include "controls/dialogs.h"
#include "frame/settings.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <exception>
#include <memory>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using DBSyncXE_t = void (*)(void *, void *, const char *);
using SetEmpresa_t = void (*)(double);
using Ex_F_Telemarketing_t = void (*)(void *, bool);
using LibExit_t = void (*)();

namespace {

constexpr size_t MaxLineBytes = 400;
constexpr off_t MaxSettingsBytes = 64 * 1024;

// One line of at most MaxLineBytes: control characters become spaces, a longer
// text is cut at a character boundary.
std::string boundedLine(std::string text)
{
    for (char &c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    if (text.size() > MaxLineBytes) {
        size_t cut = MaxLineBytes;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
        text += "...";
    }
    return text;
}

int fail(const std::string &message)
{
    std::fprintf(stderr, "%s\n", boundedLine("telemarketing-shell: " + message).c_str());
    return 1;
}

int usage()
{
    return fail("usage: telemarketing-shell [--modeless] [--screenshot FILE [--size WxH] [--watchdog SECONDS]] [--library PATH] "
                "SETTINGS_FILE");
}

// Reads the settings file if it is a regular file of bounded size, the user's
// own and closed to everyone else (it holds the login's password); a FIFO or a
// device in its place is refused without waiting on it.
bool readSettingsFile(const std::string &path, QByteArray *contents, std::string *error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    struct stat st;
    bool ok = false;
    if (::fstat(fd, &st) != 0) {
        *error = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        *error = "not a regular file";
    } else if (st.st_uid != ::geteuid()) {
        *error = "owned by another user";
    } else if ((st.st_mode & 077) != 0) {
        *error = "open to the group or to other users (use chmod 600)";
    } else if (st.st_size > MaxSettingsBytes) {
        *error = "larger than 64 KiB";
    } else {
        // the size may change meanwhile: never read past the limit
        contents->resize(MaxSettingsBytes + 1);
        qsizetype got = 0;
        for (;;) {
            const ssize_t n = ::read(fd, contents->data() + got, size_t(contents->size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                *error = std::strerror(errno);
                break;
            }
            got += n;
            if (n == 0 || got == contents->size())
                break;
        }
        contents->resize(got);
        if (got > MaxSettingsBytes)
            *error = "larger than 64 KiB";
        else if (contents->contains('\0'))
            *error = "contains a NUL byte";
        else
            ok = error->empty();
    }
    ::close(fd);
    return ok;
}

// Ends the process when the screenshot is not taken in time, whatever the main
// thread is waiting on.
class Watchdog {
public:
    explicit Watchdog(int seconds)
        : m_message("telemarketing-shell: no screenshot after " + std::to_string(seconds) + " seconds\n"),
          m_thread([this, seconds] { run(seconds); })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

private:
    void run(int seconds)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_wake.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_done; }))
            return;
        const ssize_t written = ::write(STDERR_FILENO, m_message.data(), m_message.size());
        (void)written;
        ::_exit(1);
    }

    const std::string m_message;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

// Receives the module's messages when no operator is there to answer them.
class MessageSink : public QObject {
    Q_OBJECT
public:
    bool failed = false;

    Q_INVOKABLE void message(const QString &caption, const QString &text)
    {
        fail((caption + QStringLiteral(": ") + text).toStdString());
        failed = true;
        QCoreApplication::exit(1);
    }
};

} // namespace

int main(int argc, char **argv)
{
    bool modeless = false;
    int watchdogSeconds = 120;
    int shotWidth = 1366, shotHeight = 768; // a common operator's screen
    std::string screenshot, settingsPath, library = TM_DEFAULT_LIBRARY;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--modeless") {
            modeless = true;
        } else if (a == "--screenshot" && i + 1 < argc) {
            screenshot = argv[++i];
        } else if (a == "--watchdog" && i + 1 < argc) {
            const std::string v = argv[++i];
            if (v.empty() || v.size() > 6 || v.find_first_not_of("0123456789") != std::string::npos
                || std::stoi(v) < 1)
                return usage();
            watchdogSeconds = std::stoi(v);
        } else if (a == "--size" && i + 1 < argc) {
            const std::string v = argv[++i];
            const size_t x = v.find('x');
            if (x == std::string::npos || x == 0 || x > 5 || v.size() - x - 1 > 5 || v.size() == x + 1
                || v.find_first_not_of("0123456789x") != std::string::npos || v.find('x', x + 1) != std::string::npos)
                return usage();
            shotWidth = std::stoi(v.substr(0, x));
            shotHeight = std::stoi(v.substr(x + 1));
            if (shotWidth < 320 || shotHeight < 240)
                return usage();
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

    QByteArray settings;
    std::string readError;
    if (!readSettingsFile(settingsPath, &settings, &readError))
        return fail("cannot read settings file " + settingsPath + ": " + readError);
    const QString problem = ConnectionSettings::parse(settings).problem();
    if (!problem.isEmpty())
        return fail("settings file " + settingsPath + ": " + problem.toStdString());

    std::unique_ptr<Watchdog> watchdog;
    if (!screenshot.empty()) {
        modeless = true; // rendered off screen, then the shell exits
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        watchdog = std::make_unique<Watchdog>(watchdogSeconds);
    }

    void *handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return fail(std::string("cannot load library: ") + dlerror());
    auto dbSync = reinterpret_cast<DBSyncXE_t>(dlsym(handle, "DBSyncXE"));
    auto exDesk = reinterpret_cast<Ex_F_Telemarketing_t>(dlsym(handle, "Ex_F_Telemarketing"));
    auto libExit = reinterpret_cast<LibExit_t>(dlsym(handle, "LibExit"));
    if (!dbSync || !exDesk || !libExit)
        return fail("library lacks an entry point");

    // the library's browser engine (the registry check) is loaded after the application
    // exists: it needs the OpenGL contexts shared from the start, or it crashes
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    MessageSink sink;
    if (!screenshot.empty()) // nobody is there to answer a message box
        app.setProperty(Dialogs::HostSinkProperty, QVariant::fromValue<QObject *>(&sink));
    int rc = 0;
    try {
        dbSync(nullptr, nullptr, settings.constData());
        if (!modeless) {
            exDesk(nullptr, true);
        } else {
            exDesk(nullptr, false);
            if (!screenshot.empty()) {
                QTimer::singleShot(300, &app, [&] {
                    if (sink.failed)
                        return;
                    QWidget *desk = nullptr;
                    for (QWidget *w : QApplication::topLevelWidgets())
                        if (w->objectName() == QLatin1String("F_Telemarketing"))
                            desk = w;
                    if (desk) {
                        // an operator's screen size rather than the off-screen default
                        desk->setWindowState(Qt::WindowNoState);
                        desk->resize(shotWidth, shotHeight);
                        QCoreApplication::processEvents();
                    }
                    if (sink.failed)
                        return;
                    if (!desk || !desk->grab().save(QString::fromLocal8Bit(screenshot.c_str()), "PNG")) {
                        fail("cannot save " + screenshot);
                        rc = 1;
                    }
                    app.quit();
                });
            }
            // a message during the set-up has ended the run already
            if (!sink.failed) {
                const int loop = app.exec();
                rc = qMax(rc, loop);
            }
        }
        libExit();
    } catch (const std::exception &e) {
        try { libExit(); } catch (...) {}
        return fail(e.what());
    }
    if (sink.failed)
        rc = 1;
    return rc;
}

#include "main.moc"
