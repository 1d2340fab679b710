// Payment-link creation against the local service mock (in process, plain HTTP on
// loopback): time and statements per call, with the access token still valid and
// with the token renewed first.
#include "payments/TCieloCheckout.h"
#include "payments/TCorvantaCheckoutConn.h"
#include "support/paymentmock.h"
#include "support/testdb.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

// Points at the server living in main; it is set before the benchmarks run and cleared after them.
PaymentMock *mock = nullptr;

// Puts order 20 back as unlinked: its card history rows deleted, link and card fields cleared,
// situacao 'A'. With expireToken the token validity of integration 1 is cleared too, which the
// renewed-token case uses.
void resetOrder(bool expireToken)
{
    TestDatabase &db = TestDatabase::instance();
    db.exec(QStringLiteral("DELETE FROM vanto_ven.historico_transacao_cartao WHERE sequencial_pedido = 20"));
    db.exec(QStringLiteral("UPDATE vanto_ven.pedido SET id_link = NULL, url_link = NULL, cartao_situacao = NULL,"
                           " situacao = 'A' WHERE sequencial_pedido = 20"));
    if (expireToken)
        db.exec(QStringLiteral("UPDATE vanto_mat.integracao_api SET validade_token = NULL WHERE id_integracao_api = 1"));
}

void BM_CriarLinkPagamento(benchmark::State &state)
{
    const bool renew = state.range(0) == 1;
    // An untimed call with the validity cleared, so the argument 0 case begins with a token in
    // place.
    resetOrder(true);
    {
        QString answer;
        TCieloCheckout().CriarLinkPagamento(QStringLiteral("20"), answer); // a first token
    }
    double statements = 0, requests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Reset and request log cleared with timing paused; each iteration counts only its own
        // statements and mock requests.
        resetOrder(renew);
        mock->clearRequests();
        state.ResumeTiming();
        QString answer;
        TCieloCheckout cielo;
        const QString result = cielo.CriarLinkPagamento(QStringLiteral("20"), answer);
        state.PauseTiming();
        // Any result other than "OK" ends the case with that result as its message.
        if (result != QLatin1String("OK"))
            state.SkipWithError(qPrintable(result));
        statements += cielo.statementsRun();
        requests += mock->requests().size();
        state.ResumeTiming();
    }
    // kAvgIterations turns the summed totals into per-call means.
    state.counters["statements"] = benchmark::Counter(statements, benchmark::Counter::kAvgIterations);
    state.counters["requests"] = benchmark::Counter(requests, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CriarLinkPagamento)->ArgName("token_renewed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(50);

// The part of every operation that is not the request: its own connection, set up
// as the module's (login, role password check, language settings).
void BM_OperationConnection(benchmark::State &state)
{
    for (auto _ : state) {
        // One fresh connection per iteration; DoNotOptimize keeps the call from being dropped.
        TCorvantaCheckoutConn conn;
        benchmark::DoNotOptimize(conn.connection());
    }
}
BENCHMARK(BM_OperationConnection)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    usePrivateUserFolders();
    QApplication app(argc, argv);
    TestDatabase &db = TestDatabase::instance();
    db.loadSmallFixture();
    db.loadFixture(QStringLiteral("payments"));
    db.connectModule();
    // The mock must be running and integration 1 pointed at its base URL before any case runs.
    PaymentMock server;
    server.setCredentials(QStringLiteral("cliente-id"), QStringLiteral("segredo-do-cliente"));
    if (!server.start())
        qFatal("cannot start the payment mock");
    mock = &server;
    db.exec(QStringLiteral("UPDATE vanto_mat.integracao_api SET url = :u WHERE id_integracao_api = 1"),
            {{QStringLiteral("u"), server.baseUrl().toString()}});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    mock = nullptr;
    TestDatabase::release();
    return 0;
}
