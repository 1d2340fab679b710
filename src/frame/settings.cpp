#include "frame/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimeZone>
#include <QRegularExpression>

ConnectionSettings ConnectionSettings::parse(const QByteArray &text)
{
    ConnectionSettings s;
    // 8-bit text of the system code page: UTF-8 here, Latin-1 if it does not decode.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString decoded = utf8.decode(text);
    if (utf8.hasError())
        decoded = QString::fromLatin1(text);
    const auto lines = decoded.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString &line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString name = line.left(eq).trimmed().toUpper();
        if (!s.m_values.contains(name))
            s.m_values.insert(name, line.mid(eq + 1));
    }
    return s;
}

QString ConnectionSettings::value(const QString &name) const
{
    return m_values.value(name.trimmed().toUpper());
}

ServerTarget ServerTarget::parse(const QString &serverName)
{
    ServerTarget t;
    const QString s = serverName.trimmed();
    const int slash = s.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        t.database = s;
        return t;
    }
    t.database = s.mid(slash + 1);
    QString hostPart = s.left(slash);
    const int colon = hostPart.lastIndexOf(QLatin1Char(':'));
    if (colon > 0 && !hostPart.startsWith(QLatin1Char('/'))) {
        bool ok = false;
        const int port = hostPart.mid(colon + 1).toInt(&ok);
        if (ok) {
            t.port = port;
            hostPart = hostPart.left(colon);
        }
    }
    t.host = hostPart;
    return t;
}

QString ModuleSettings::filePath()
{
    const QString env = qEnvironmentVariable("TELEMARKETING_SETTINGS");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/telemarketing/telemarketing.ini");
}

ModuleSettings ModuleSettings::load()
{
    ModuleSettings m;
    QSettings ini(filePath(), QSettings::IniFormat);
    m.roleName = ini.value(QStringLiteral("role/name"), QStringLiteral("VANTO_USER")).toString();
    m.rolePassword = ini.value(QStringLiteral("role/password")).toString();
    m.httpTimeoutMs = ini.value(QStringLiteral("http/timeout_ms"), 30000).toInt();
    m.timeZone = ini.value(QStringLiteral("session/time_zone")).toString();
    if (m.timeZone.isEmpty())
        m.timeZone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    if (m.timeZone.isEmpty())
        m.timeZone = QStringLiteral("UTC");
    return m;
}
