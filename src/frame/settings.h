#pragma once
#include <QHash>
#include <QList>
#include <QStringList>
#include <QString>

// The connection settings text the host passes: "NAME=value" lines, names
// without regard to case, a missing name gives an empty value.
class ConnectionSettings {
public:
    static ConnectionSettings parse(const QByteArray &text);
    QString value(const QString &name) const;

    // What a host checks before connecting: "SERVER NAME" and "USER NAME" present,
    // plain and of bounded length, "DEFAULT COMPANY" a company code. One line naming
    // the first setting that is wrong, empty when all are usable.
    QString problem() const;

private:
    QHash<QString, QString> m_values; // upper-cased name -> value
};

// Where the session connects: "host:port/database", "host/database", or a
// database name on the local socket. Several addresses, "host1:5432,host2:5432/erp",
// are tried in turn for the one that accepts writes.
struct ServerTarget {
    QString host; // the first address
    int port = -1;
    QString database;
    QStringList hosts;
    QList<int> ports;     // -1 where an address has none
    QStringList portList; // one per address when there are several and any has a port
    QString hostList() const;
    static ServerTarget parse(const QString &serverName);
};

// Settings of the module itself, from an INI file readable only by the user
// ($TELEMARKETING_SETTINGS, or telemarketing.ini in the user's configuration folder).
// load() raises TmError naming the file when it is missing, unreadable, not a
// regular file, owned by someone else or open to the group or others.
struct ModuleSettings {
    QString roleName;      // database role the session switches to
    QString rolePassword;  // never logged or shown
    int httpTimeoutMs = 30000;
    int registryTimeoutMs = 30000; // bound of every wait for a state registry page
    QString timeZone;      // session time zone; the system's when empty
    int reconnectSeconds = 30; // how long a lost connection is sought
    QString sslMode = QStringLiteral("prefer"); // TLS to the server (libpq's sslmode)

    static QString filePath();
    static ModuleSettings load();
};
