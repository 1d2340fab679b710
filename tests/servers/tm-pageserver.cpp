// The states' registry pages for the demo: serves /sintegra/<uf>.html on
// 127.0.0.1 (port 18081 unless --port N) until it is stopped.
#include "support/pageserver.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    // the picture codes are drawn off screen
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Registry pages on loopback for the demo"));
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on."), QStringLiteral("N"),
                                  QStringLiteral("18081"));
    parser.addOption(portOption);
    parser.process(app);
    PageServer server;
    const quint16 port = server.start(quint16(parser.value(portOption).toUInt()));
    if (port == 0) {
        std::fprintf(stderr, "tm-pageserver: cannot listen on 127.0.0.1:%s\n", qPrintable(parser.value(portOption)));
        return 1;
    }
    std::fprintf(stderr, "tm-pageserver: %s\n", qPrintable(server.siteUrl(QStringLiteral("sp"))));
    return app.exec();
}
