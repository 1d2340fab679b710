// The payment-link service mock as a program, for the demo:
//   tm-paymentmock [--port N]      (default 18080, on 127.0.0.1, plain HTTP)
// The Basic credentials it accepts come from TM_PAYMENTMOCK_USER and
// TM_PAYMENTMOCK_PASSWORD. Each request is printed as one line (method, path,
// status route), never its headers or body.
#include "support/paymentmock.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1."), QStringLiteral("port"),
                                  QStringLiteral("18080"));
    parser.addOption(portOption);
    parser.process(app);

    const QString user = qEnvironmentVariable("TM_PAYMENTMOCK_USER");
    const QString password = qEnvironmentVariable("TM_PAYMENTMOCK_PASSWORD");
    if (user.isEmpty() || password.isEmpty()) {
        QTextStream(stderr) << "tm-paymentmock: set TM_PAYMENTMOCK_USER and TM_PAYMENTMOCK_PASSWORD\n";
        return 2;
    }
    PaymentMock mock;
    mock.setCredentials(user, password);
    if (!mock.start(PaymentMock::Tls::Off, quint16(parser.value(portOption).toUInt()))) {
        QTextStream(stderr) << "tm-paymentmock: cannot listen on port " << parser.value(portOption) << '\n';
        return 1;
    }
    QObject::connect(&mock, &PaymentMock::requestReceived, &mock, [&mock] {
        const PaymentMock::Request r = mock.requests().constLast();
        QTextStream(stdout) << r.method << ' ' << r.path << ' ' << (r.route.isEmpty() ? QStringLiteral("-") : r.route)
                            << Qt::endl;
        mock.clearRequests();
    });
    QTextStream(stdout) << "tm-paymentmock: listening on " << mock.baseUrl().toString() << Qt::endl;
    return app.exec();
}
