/*
 * Parses the host's NAME=value settings text and checks it, splits a server name into addresses
 * and database, and loads the module's own INI file. ConnectionSettings::parse builds the name map
 * that value() and problem() read, while ServerTarget::parse stands alone. ModuleSettings::load
 * first vets the file with settingsFileProblem and throws TmError before QSettings opens it. It
 * then reads each key with its default.
 */
#include "frame/settings.h"
#include "frame/errors.h"
#include "frame/format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimeZone>
#include <QRegularExpression>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ConnectionSettings ConnectionSettings::parse(const QByteArray &text)
{
    ConnectionSettings s;
    // 8-bit text of the system code page: UTF-8 here, Latin-1 if it does not decode.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString decoded = utf8.decode(text);
    // Any text that is not valid UTF-8 is decoded whole as Latin-1, which accepts every byte, so
    // parsing never fails on encoding.
    if (utf8.hasError())
        decoded = QString::fromLatin1(text);
    const auto lines = decoded.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString &line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        // Lines without "=" (index -1) or starting with it (index 0, an empty name) are skipped.
        if (eq <= 0)
            continue;
        // Names are trimmed and upper-cased so " server name" and "SERVER NAME" meet; the value
        // after "=" is kept verbatim, spaces included.
        const QString name = line.left(eq).trimmed().toUpper();
        // On a duplicate name the first line wins.
        if (!s.m_values.contains(name))
            s.m_values.insert(name, line.mid(eq + 1));
    }
    return s;
}

QString ConnectionSettings::value(const QString &name) const
{
    return m_values.value(name.trimmed().toUpper());
}

QString ConnectionSettings::problem() const
{
    const auto hasControl = [](const QString &v) {
        for (QChar c : v)
            if (c.category() == QChar::Other_Control)
                return true;
        return false;
    };
    // a database name, user name or host is at most a few hundred bytes
    struct Text {
        QString name;
        qsizetype maxBytes;
    };
    // The checks run in order (server name, user name, then company), and only the first failure
    // is reported. Limits are on the UTF-8 bytes, so a 63-character user name with one accented
    // letter is 64 bytes and refused.
    for (const Text &t : {Text{QStringLiteral("SERVER NAME"), 512}, Text{QStringLiteral("USER NAME"), 63}}) {
        const QString v = value(t.name);
        if (v.trimmed().isEmpty())
            return t.name + QStringLiteral(" is missing");
        if (v.toUtf8().size() > t.maxBytes)
            return t.name + QStringLiteral(" is longer than %1 bytes").arg(t.maxBytes);
        if (hasControl(v))
            return t.name + QStringLiteral(" contains control characters");
    }
    const QString company = value(QStringLiteral("DEFAULT COMPANY"));
    if (company.trimmed().isEmpty())
        return QStringLiteral("DEFAULT COMPANY is missing");
    double code = 0;
    // The 32-character cap is checked before parsing; infinity and NaN are refused too.
    if (company.size() > 32 || !Fmt::parseNumber(company, &code) || !std::isfinite(code))
        return QStringLiteral("DEFAULT COMPANY is not a number");
    // company codes are non-negative 32-bit integers in the database
    if (code < 0 || code > 2147483647.0)
        return QStringLiteral("DEFAULT COMPANY is out of range (0 to 2147483647)");
    return {};
}

ServerTarget ServerTarget::parse(const QString &serverName)
{
    ServerTarget t;
    const QString s = serverName.trimmed();
    // The last slash splits addresses from the database, so "/run/db/erp" gives address "/run/db"
    // and database "erp"; with no slash the whole text is the database and host stays empty.
    const int slash = s.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        t.database = s;
        return t;
    }
    t.database = s.mid(slash + 1);
    // one address or several, "host:port,host:port"; a port missing is the default
    bool anyPort = false;
    for (const QString &address : s.left(slash).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString hostPart = address.trimmed();
        int port = -1;
        const int colon = hostPart.lastIndexOf(QLatin1Char(':'));
        // A colon at position 0 or inside a socket path starting with "/" is not a port; a
        // non-numeric part after the colon stays in the host, so "db:x" keeps host "db:x" and port
        // -1.
        if (colon > 0 && !hostPart.startsWith(QLatin1Char('/'))) {
            bool ok = false;
            const int p = hostPart.mid(colon + 1).toInt(&ok);
            if (ok) {
                port = p;
                hostPart = hostPart.left(colon);
            }
        }
        anyPort = anyPort || port >= 0;
        t.hosts << hostPart;
        t.ports << port;
    }
    if (!t.hosts.isEmpty()) {
        t.host = t.hosts.first();
        t.port = t.ports.first();
    }
    // portList is filled only for several addresses with at least one port: "a:5432,b/erp" gives
    // "5432" and "", while "a,b/erp" or a lone "a:5432/erp" leaves it empty.
    if (t.hosts.size() > 1 && anyPort)
        for (int p : std::as_const(t.ports))
            t.portList << (p >= 0 ? QString::number(p) : QString());
    return t;
}

QString ServerTarget::hostList() const
{
    return hosts.join(QLatin1Char(','));
}

QString ModuleSettings::filePath()
{
    const QString env = qEnvironmentVariable("TELEMARKETING_SETTINGS");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/telemarketing/telemarketing.ini");
}

namespace {

// A settings file is a few lines: a bigger one is not read into memory.
constexpr off_t MaxSettingsBytes = 64 * 1024;

// Why the module's settings file must not be read, empty when it may. It holds
// the role password: only a regular file of the user's, closed to everyone else,
// and of a settings file's size.
QString settingsFileProblem(const QString &path)
{
    // non-blocking: a FIFO in its place must not hang the open
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT)
            return QStringLiteral("não existe");
        return QStringLiteral("não pode ser lido (%1)").arg(qt_error_string(err));
    }
    struct stat st;
    // fstat works on the descriptor just opened, so the checks below apply to the file that open()
    // reached.
    const bool statOk = ::fstat(fd, &st) == 0;
    // errno is saved before close() can overwrite it.
    const int err = errno;
    ::close(fd);
    if (!statOk)
        return QStringLiteral("não pode ser lido (%1)").arg(qt_error_string(err));
    // The checks run in this order: regular file, size, owner equal to the effective user, then no
    // group or other permission bits.
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("não é um arquivo comum");
    if (st.st_size > MaxSettingsBytes)
        return QStringLiteral("é maior que 64 KiB");
    if (st.st_uid != ::geteuid())
        return QStringLiteral("pertence a outro usuário");
    if ((st.st_mode & 077) != 0)
        return QStringLiteral("está aberto ao grupo ou a outros usuários (use chmod 600)");
    return {};
}

} // namespace

ModuleSettings ModuleSettings::load()
{
    ModuleSettings m;
    const QString path = filePath();
    const QString problem = settingsFileProblem(path);
    if (!problem.isEmpty())
        throw TmError(QStringLiteral("Configurações do módulo: %1 %2").arg(path, problem));
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        throw TmError(QStringLiteral("Configurações do módulo: %1 não pôde ser interpretado").arg(path));
    m.roleName = ini.value(QStringLiteral("role/name"), QStringLiteral("VANTO_USER")).toString();
    m.rolePassword = ini.value(QStringLiteral("role/password")).toString();
    m.httpTimeoutMs = ini.value(QStringLiteral("http/timeout_ms"), 30000).toInt();
    m.registryTimeoutMs = ini.value(QStringLiteral("registry/timeout_ms"), 30000).toInt();
    // A zero or negative registry timeout or reconnect time falls back to the default;
    // httpTimeoutMs is kept as read.
    if (m.registryTimeoutMs <= 0)
        m.registryTimeoutMs = 30000;
    m.reconnectSeconds = ini.value(QStringLiteral("database/reconnect_s"), 30).toInt();
    if (m.reconnectSeconds <= 0)
        m.reconnectSeconds = 30;
    m.sslMode = ini.value(QStringLiteral("database/sslmode"), QStringLiteral("prefer")).toString().trimmed();
    static const QStringList sslModes = {QStringLiteral("disable"), QStringLiteral("allow"), QStringLiteral("prefer"),
                                         QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    // The mode is trimmed but compared with case, so "Prefer" is refused.
    if (!sslModes.contains(m.sslMode))
        throw TmError(QStringLiteral("Configurações do módulo: %1: [database] sslmode deve ser um de %2")
                          .arg(path, sslModes.join(QStringLiteral(", "))));
    m.timeZone = ini.value(QStringLiteral("session/time_zone")).toString();
    // Time zone: the file's value, else the system zone id, else "UTC".
    if (m.timeZone.isEmpty())
        m.timeZone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    if (m.timeZone.isEmpty())
        m.timeZone = QStringLiteral("UTC");
    return m;
}
