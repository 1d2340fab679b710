// A room of operators on the demo data at scale 10: K child processes of this
// program, each with its own connection, running M attendances of N items
// through the module's own code; the step times and the rows left checked.
//   TM_BENCH_OPERATORS (K, default 20; a list "5,20,50" runs each), TM_BENCH_ATTENDANCES
//   (M, default 3), TM_BENCH_ITEMS (N, default 10), TM_BENCH_THINK_MS (mean pause between
//   steps, default 1000; 0 for the stress case). Every operator logs in as its own user.
#include "benchsupport.h"
#include "dataset/dataset.h"
#include "desk/attendancestart.h"
#include "desk/finishattendance.h"
#include "desk/reabrepedido.h"
#include "desk/worklist.h"
#include "frame/errors.h"
#include "frame/helpers.h"
#include "frame/session.h"
#include "followup/cancellation.h"
#include "followup/salespanel.h"
#include "support/dialogscript.h"
#include "attendance/attendance.h"
#include "support/testdb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// Demo scale handed to createBenchDemo in main; every room size measured in one run shares this
// one database.
constexpr int kScale = 10;

// Reads a positive integer from the environment. An unset, unparsable, zero or negative value
// gives the fallback, so TM_BENCH_ITEMS=0 still means 10 items.
int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}


// --- the operator (child process): argv database, login, M, think ms, seed, roles,
// clients "c:a:cat:tab:cond:esp:lojas:products" separated by ',' (lojas "l1;l2",
// products "p/code/price/unit;..."). Prints "t <step> <ms>", "order <id> <attendance>",
// "seen <id> <n>", "cancelled <id>", "keyed <ok|bad>", "refused ...".

// Pauses a random time of mean `mean` ms (exponential, capped at 5x): the operator
// talking to the client between steps.
struct Think {
    // Mean pause in milliseconds; zero or below turns every pause off, which is the stress case.
    int mean = 0;
    QRandomGenerator rng;
    void operator()()
    {
        if (mean <= 0)
            return;
        // Exponential draw: generateDouble gives u in [0,1), so -log(1-u) is never negative. With
        // mean 1000 and u 0.5 the pause is about 693 ms, and any u above about 0.9933 is held to
        // 5000 ms.
        const double ms = std::min(5.0 * mean, -std::log(1.0 - rng.generateDouble()) * mean);
        QThread::msleep(ulong(ms));
    }
};

// One client of an operator, parsed from a text the parent builds in operatorClients. Only codigo,
// agente, tabela, condicao, especie and the lists are read later.
struct Client {
    double codigo = 0, agente = 0, categoria = 0, tabela = 0, condicao = 0, especie = 0;
    QList<double> lojas;
    QStringList produtos;
    static Client parse(const QString &text)
    {
        const QStringList f = text.split(QLatin1Char(':'));
        // Needs all eight ':' fields in the order codigo, agente, categoria, tabela, condicao,
        // especie, lojas, produtos; a shorter text indexes past the list.
        Client c{f[0].toDouble(), f[1].toDouble(), f[2].toDouble(), f[3].toDouble(), f[4].toDouble(), f[5].toDouble(), {}, {}};
        // An empty lojas field gives an empty list, which makes the client a plain, non-network
        // one in runOperator.
        for (const QString &l : f[6].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            c.lojas << l.toDouble();
        // Products stay as their "seq/code/price/unit" texts. The operator only counts them and
        // prints them in refusals; addItem chooses from the catalogue itself.
        c.produtos = f[7].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        return c;
    }
};

// CPU time of this session's server process (the server runs on this machine):
// the database time of a step, whatever else the machine's cores are doing.
qint64 backendPid = 0;
// The command name in /proc/<pid>/stat sits in parentheses and may hold spaces, so the split
// starts two characters after the last ')'. Fields 11 and 12 of what follows are utime and stime
// in clock ticks; 250 ticks at 100 ticks per second give 2500 ms. With no pid or no readable file
// the result is 0.
double backendCpuMs()
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(backendPid));
    if (backendPid == 0 || !f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = f.readAll();
    const QList<QByteArray> v = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return (v.value(11).toDouble() + v.value(12).toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}
// User plus system CPU of this process: seconds are scaled up to ms and microseconds down to ms,
// then added.
double clientCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// A step's wall time, its server CPU time and this process's CPU time.
struct StepTimer {
    QElapsedTimer wall;
    double db = 0, client = 0;
    // Both CPU snapshots are taken before the wall clock restarts, so reading /proc is left out of
    // the step's wall time.
    void restart()
    {
        db = backendCpuMs();
        client = clientCpuMs();
        wall.restart();
    }
};

// names: the step's name, or several separated by spaces that all get its times
void step(const char *names, const StepTimer &t)
{
    // All three values are differences from the last restart. Each name gets three lines, "t
    // name", "t name_db" and "t name_client", which the parent files by the second field;
    // "worklist worklist_again" therefore prints six lines.
    const double wall = msSince(t.wall), db = backendCpuMs() - t.db, client = clientCpuMs() - t.client;
    for (const QByteArray &name : QByteArray(names).split(' '))
        std::printf("t %s %.3f\nt %s_db %.3f\nt %s_client %.3f\n", name.constData(), wall, name.constData(), db,
                    name.constData(), client);
}

// Adds a product as the operator does in the attendance: the pick-th row (in a
// cycle) of the catalogue it shows among those with stock for the quantity and a
// package size, the
// item entry with 12 of it at the proposed price, the order rules and the minimum
// prices; false when the rules refused it.
// Products the catalogue refuses to add for want of a package size, read once.
QSet<double> semEmbalagem;

// Builds the candidate list fresh on each call, from the unfiltered catalogue. It keeps rows with
// at least 100 available, a positive price and a QUANTIDADE still 0, and leaves out products in
// semEmbalagem. pick is taken modulo the count: with 5 candidates, pick 23 chooses the fourth.
bool addItem(Attendance &a, int pick)
{
    // Rule refusals print as "refused item ..."; the parent counts these by their text, unlike
    // "refused product".
    a.items().refused = [](const ItemRules::Refusal &r) {
        std::printf("refused item %s\n", qPrintable(r.message.simplified().left(100)));
    };
    DataSet *cat = a.dm().CDS_ConsultaPrecos;
    cat->setFiltered(false);
    QList<double> produtos;
    for (cat->first(); !cat->eof(); cat->next())
        if (cat->number(QStringLiteral("QTDE_DISPONIVEL_PRODUCAO")) >= 100 && cat->number(QStringLiteral("PRECO")) > 0
            && cat->number(QStringLiteral("QUANTIDADE")) == 0
            && !semEmbalagem.contains(cat->value(QStringLiteral("SEQUENCIAL_PRODUTO")).toDouble()))
            produtos << cat->value(QStringLiteral("SEQUENCIAL_PRODUTO")).toDouble();
    // The locate leaves the catalogue's cursor on the chosen row, which the store callback below
    // edits; no candidates, or a failed locate, ends without adding.
    if (produtos.isEmpty() || !cat->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), produtos[pick % produtos.size()])) {
        std::printf("refused item none in the catalogue\n");
        return false;
    }
    bool stored = false;
    try {
        // The callback fills the current catalogue row with 12 units at VALOR_UNITARIO (3.50 gives
        // a VALOR_TOTAL of 42). It orders in KG only when that field exists and reads KG,
        // otherwise UN. stored becomes true only once store() returns, so a throw inside it leaves
        // false.
        a.adicionaProduto(0, false, [&](const std::function<void()> &store) {
            const double preco = cat->number(QStringLiteral("VALOR_UNITARIO"));
            cat->setValue(QStringLiteral("QUANTIDADE"), 12);
            cat->setValue(QStringLiteral("VALOR_TOTAL"), 12 * preco);
            const bool kg = cat->findField(QStringLiteral("CODIGO_UNIDADE_MEDIDA"))
                            && cat->value(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).toString() == QLatin1String("KG");
            cat->setValue(QStringLiteral("UNIDADE_MEDIDA_PEDIDO"), kg ? QStringLiteral("KG") : QStringLiteral("UN"));
            store();
            stored = true;
            return true;
        });
    } catch (const SilentAbort &) {
    } catch (const TmError &e) {
        std::printf("refused error %s\n", qPrintable(QString(e.message()).simplified().left(120)));
    }
    return stored;
}

// The stores of a network order: the distribution ticked, the order stored as
// "Destinos" does, the first two slots filled with a third of each item's
// quantity, as the store dialog and the distribution grid leave them.
void distribute(Attendance &a, double pedido, const QList<double> &lojas)
{
    // The steps run in the order "Destinos" needs: flag the order as a network one, store it, then
    // create its distribution rows.
    a.setDistribuicaoRede(true);
    a.gravaPedidoParaDestinos();
    a.distribution().inserePedidoDistribuicao(pedido);
    // An UPDATE only changes rows that exist, so this follows inserePedidoDistribuicao. Each
    // item's first two store slots get lojas[0] and lojas[1] with floor(quantity/3) apiece: 12
    // units give 4 and 4. The caller checks there are at least two stores.
    execSql(QStringLiteral(
                "UPDATE vanto_ven.pedido_distribuicao_rede d SET codigo_cliente_1 = :L1, quantidade_1 = floor(i.quantidade / 3),"
                " codigo_cliente_2 = :L2, quantidade_2 = floor(i.quantidade / 3)"
                "  FROM vanto_ven.item_pedido i WHERE i.sequencial_item_pedido = d.sequencial_item_pedido AND i.sequencial_pedido = :P"),
            {{"P", pedido}, {"L1", lojas[0]}, {"L2", lojas[1]}});
}

// The attendance of the client opened as the screen opens it, in the mode.
void openAttendance(Attendance &a, double pedido, const QString &mode)
{
    // Company 1 matches the company that operatorClients used for stock and for the clients' last
    // orders.
    a.session().empresa = 1;
    // The mode is set before start, and completeStart follows start; pedido 0 with "Insert"
    // creates a new order, and an existing pedido with "Edit" reopens it.
    a.setQueryState(mode, pedido);
    a.start();
    a.completeStart();
}

// The client's price table, condition and charge kind chosen in the header.
void chooseHeader(Attendance &a, const Client &cl)
{
    AttendanceSession &s = a.session();
    // Table and condition are changed only when the opened header differs from the client's last
    // order, so matching values do not run the close-up handlers again.
    if (s.header.tabela.key != cl.tabela)
        s.tabelaCloseUp(cl.tabela);
    if (s.header.condicao.key != cl.condicao)
        s.condicaoCloseUp(cl.condicao);
    // Runs after the header choices, before addItem reads the catalogue.
    a.aplicaFiltroProdutos();
    DataSet *p = a.dm().CDS_Pedido;
    // The charge kind is written only while the order row is in edit, and the charge list's cursor
    // is moved to the same id so both agree.
    if (p->isEditing()) {
        p->setValue(QStringLiteral("ID_ESPECIE_COBRANCA"), cl.especie);
        a.dm().CDS_Cobranca->locate(QStringLiteral("ID_ESPECIE_COBRANCA"), cl.especie);
    }
}

bool finalize(Attendance &a)
{
    try {
        // Returns finalizarPedido's own answer. Either exception prints a "refused finalize" line,
        // which the parent counts by text, and gives false.
        return a.finalizarPedido();
    } catch (const TmError &e) {
        std::printf("refused finalize %s\n", qPrintable(QString(e.message()).simplified().left(120)));
    } catch (const SilentAbort &) {
        std::printf("refused finalize\n");
    }
    return false;
}

// The sales panel of today, the order's row found in it.
std::unique_ptr<SalesPanelList> panelAt(double pedido)
{
    // Opens today's panel for company 1. The order's row is left current for
    // ReabrePedido::Pedido::fromRow; null when the order is not among today's rows.
    auto panel = std::make_unique<SalesPanelList>();
    panel->openCompanies();
    panel->open(1, QDate::currentDate(), QDate::currentDate(), false);
    if (!panel->orders()->locate(QStringLiteral("SEQUENCIAL_PEDIDO"), pedido))
        return nullptr;
    return panel;
}

// Reopens an own closed order from the sales panel, adds an item and closes it again.
void alterOrder(double pedido, const Client &cl, Think &think)
{
    // Times the steps panel, reopen, item and finalize, with a pause between each. Every failure
    // prints a refusal line and ends the alteration.
    StepTimer t;
    t.restart();
    auto panel = panelAt(pedido);
    step("panel", t);
    if (!panel) {
        std::printf("refused alter not in panel\n");
        return;
    }
    think();
    t.restart();
    const bool reopened = ReabrePedido::reabrir(ReabrePedido::Pedido::fromRow(*panel->orders()));
    step("reopen", t);
    if (!reopened) {
        std::printf("refused alter reopen\n");
        return;
    }
    AttendanceContext context;
    context.codigo_cliente = cl.codigo;
    context.codigoRepresentante = cl.agente;
    // A fresh attendance carrying only the client and agent, opened in "Edit" on the reopened
    // order.
    Attendance a(context);
    openAttendance(a, pedido, QStringLiteral("Edit"));
    think();
    t.restart();
    // The pick offset is produtos.size(), which none of the order's first items used (they used 0
    // to size-2). "extra" makes the parent expect one more item line on this order.
    if (addItem(a, int(cl.codigo) * 7919 + int(cl.produtos.size())))
        std::printf("extra %.0f\n", pedido);
    step("item", t);
    think();
    t.restart();
    const bool closed = finalize(a);
    step("finalize", t);
    // "altered" raises the parent's counter; "refused alter finalize" goes into its refusal texts.
    std::printf("%s %.0f\n", closed ? "altered" : "refused alter finalize", pedido);
}

// When the order is missing from the panel, only the panel time is printed and nothing is
// cancelled.
void cancelOrder(double pedido, Think &think)
{
    StepTimer t;
    t.restart();
    auto panel = panelAt(pedido);
    step("panel", t);
    if (!panel)
        return;
    think();
    t.restart();
    Cancellation c;
    c.pedido = pedido;
    c.abreMotivos();
    bool done = false;
    try {
        // Only a true answer prints "cancelled"; those orders are then checked in v_cancel_lost
        // for a status other than 'C'.
        done = c.confirmar(2);
    } catch (const TmError &e) {
        std::printf("refused cancel %s\n", qPrintable(QString(e.message()).simplified().left(120)));
    }
    step("cancel", t);
    if (done)
        std::printf("cancelled %.0f\n", pedido);
}

// args are: database, login, M, mean pause, seed, roles, clients. The password comes from the
// environment and the server from the test cluster's port on 127.0.0.1.
int runOperator(const QStringList &args)
{
    const TestCluster &c = TestCluster::get();
    Global_Library = new TGlobal_Library();
    Global_Library->setConnectionSettings(QStringLiteral("127.0.0.1:%1/%2").arg(c.port).arg(args[0]), args[1],
                                          qEnvironmentVariable("TM_BENCH_LOGIN_PASSWORD"), QStringLiteral("1"));
    Global_Library->open();
    {
        // The session's server pid feeds backendCpuMs for every later step.
        QSqlQuery q = execSql(QStringLiteral("SELECT pg_backend_pid()"));
        backendPid = q.next() ? q.value(0).toLongLong() : 0;
    }
    {
        // UN products with no positive package quantity, read once so addItem never picks them.
        QSqlQuery q = execSql(QStringLiteral("SELECT sequencial_produto FROM vanto_ven.produto"
                                             " WHERE COALESCE(codigo_unidade_peso, codigo_unidade_medida) = 'UN' AND COALESCE(quantidade_embalagem, 0) <= 0"));
        while (q.next())
            semEmbalagem.insert(q.value(0).toDouble());
    }
    const int m = args[2].toInt();
    // The seed is the operator's number (i + 1), so each operator draws its own, repeatable
    // pauses.
    Think think{args[3].toInt(), QRandomGenerator(args[4].toUInt())};
    // Roles hold 'a' to alter and 'c' to cancel; the parent sends "-" for neither.
    const QString roles = args[5];
    QList<Client> clients;
    for (const QString &text : args[6].split(QLatin1Char(','), Qt::SkipEmptyParts))
        clients << Client::parse(text);
    // An operator given no clients exits at once with no output.
    if (clients.isEmpty())
        return 0;

    // a keyed list of this session's own marker values, read back at the end
    constexpr int kMarkerKey = 9001;
    // Seed 3 gives 3000 to 3019. Every operator writes its own numbers under the same key 9001,
    // and reads them back at the end to check they are still exactly its own.
    QList<double> markers;
    for (int j = 0; j < 20; ++j)
        markers << args[4].toDouble() * 1000 + j;
    LimpaClausulaIn(kMarkerKey);
    InsereClausulaInNumeros(kMarkerKey, markers);

    QList<double> orders;
    // Clients are taken in a cycle: two clients and M = 3 give clients 0, 1, 0.
    for (int i = 0; i < m; ++i) {
        const Client &cl = clients[i % clients.size()];
        StepTimer t;
        t.restart();
        Worklist w;
        w.openCompanies();
        // dayOfWeek counts Monday as 1, so on a Wednesday (3) the date moves back 2 days to that
        // week's Monday.
        w.load(true, w.tipoVisualizacao(1), QDate::currentDate().addDays(1 - QDate::currentDate().dayOfWeek()));
        // a session's first load also fills the server's catalogue caches; the
        // later ones are what an operator meets during the day
        step(i == 0 ? "worklist" : "worklist worklist_again", t);
        think();

        t.restart();
        AttendanceContext context;
        WorklistRow row;
        row.codigoCliente = cl.codigo;
        row.idAgenteVendas = cl.agente;
        row.status = QStringLiteral("Liberado");
        // The row is made up from the client rather than read from the list, and the chooser hands
        // back its second argument. A refusal skips the attendance, but its index i still counts
        // toward the alter and cancel turns.
        if (!AttendanceStart(context).startAttendance(row, [](double, double a, double) { return a; })) {
            std::printf("refused start %.0f\n", cl.codigo);
            continue;
        }
        Attendance a(context);
        openAttendance(a, 0, QStringLiteral("Insert"));
        chooseHeader(a, cl);
        // The order number is read after the Insert opening and the header; "order" gives the
        // parent the order and the attendance id.
        const double pedido = a.pedido();
        step("start", t);
        std::printf("order %.0f %.0f\n", pedido, context.id_atendimento_callcenter);
        orders << pedido;

        // the last product is kept for an alteration
        for (int n = 0; n + 1 < cl.produtos.size(); ++n) {
            think();
            t.restart();
            const bool added = addItem(a, int(cl.codigo) * 7919 + n);
            step("item", t);
            if (!added)
                std::printf("refused product %s\n", qPrintable(cl.produtos[n]));
        }
        // the order of the operator's sales team, to be revalidated by the ERP
        execSql(QStringLiteral("UPDATE vanto_ven.pedido SET id_equipe_venda = 1, revalidar_pedido = 1 WHERE sequencial_pedido = :P"),
                {{"P", pedido}});
        // The temporary items are read again from the server; the parent compares this count, plus
        // any "extra", with the order's stored item lines, and any difference counts as crossSeen.
        a.dm().CDS_TempItemPedido->refresh();
        std::printf("seen %.0f %d\n", pedido, a.dm().CDS_TempItemPedido->recordCount());
        // Network clients carry at least two stores, because operatorClients only lists a client
        // as a network one when its stores text holds a ';'.
        if (cl.lojas.size() >= 2) {
            distribute(a, pedido, cl.lojas);
            std::printf("network %.0f\n", pedido);
        }

        think();
        t.restart();
        const bool closed = finalize(a);
        step("finalize", t);

        think();
        t.restart();
        // The occurrence, of type 1, is confirmed only for a closed order; v_occurrence_not_once
        // expects exactly one per closed order. A TmError here is dropped, and the step is timed
        // either way.
        FinishAttendance finish(context, 1);
        finish.finalizar = true;
        finish.sequencial_pedido = pedido;
        FinishAttendance::Entry e;
        e.tipo = 1;
        e.venda = true;
        e.ativa = true;
        e.observacao = QStringLiteral("CLIENTE ATENDIDO");
        try {
            if (closed)
                finish.confirma(e);
        } catch (const TmError &) {
        }
        step("occurrence", t);
        // Flushed after each attendance so the lines already printed reach the pipe even if the
        // process later dies.
        std::fflush(stdout);

        // meanwhile, the sales panel: an earlier order altered or cancelled
        if (roles.contains(QLatin1Char('a')) && i == 1) {
            think();
            alterOrder(orders[0], clients[0], think);
        }
        if (roles.contains(QLatin1Char('c')) && i == 2 && orders.size() >= 2) {
            think();
            cancelOrder(orders[1], think);
        }
        std::fflush(stdout);
    }

    QList<double> back;
    // Anything other than the session's own 20 markers, in order, reports "bad", which the parent
    // adds to v_cross_session_lists.
    QSqlQuery q = execSql(QStringLiteral("SELECT numero FROM vanto.clausula_in WHERE chave = :K ORDER BY numero"), {{"K", kMarkerKey}});
    while (q.next())
        back << q.value(0).toDouble();
    std::printf("keyed %s\n", back == markers ? "ok" : "bad");
    std::printf("dialogs %d\n", unexpectedDialogs());
    std::fflush(stdout);
    Global_Library->close();
    return 0;
}

// --- the room (parent)

QString demoName;
// Grows across every room size of the run; dropLogins removes them all at the end.
QStringList logins; // the operators' own logins, made for this program's runs
QString loginPassword;

QSqlDatabase demo() { return adminConnection(QStringLiteral("bench-demo"), demoName); }

// Without values the SQL runs directly; with values it is prepared, each key is bound as ":key",
// and then it runs. Any failure stops the program with the error and the SQL.
QSqlQuery adminRun(const QSqlDatabase &db, const QString &sql, const QVariantMap &values = {})
{
    QSqlQuery q(db);
    bool ok = values.isEmpty() ? q.exec(sql) : q.prepare(sql);
    for (auto it = values.constBegin(); ok && it != values.constEnd(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!ok || (!values.isEmpty() && !q.exec()))
        qFatal("%s\n%s", qPrintable(q.lastError().text()), qPrintable(sql));
    return q;
}

// The first column of the first row; no row at all stops the program.
double adminNumber(const QString &sql)
{
    QSqlQuery q = adminRun(demo(), sql);
    if (!q.next())
        qFatal("%s", qPrintable(sql));
    return q.value(0).toDouble();
}

// K logins as the demo's operator is made: a login role that is a member of the
// module's role, and in the demo database its employee row (with its own agent),
// companies, regions, team and credit rights.
QStringList createLogins(int k, int agentes)
{
    // One password for every login of the run. It reaches the operators through their environment,
    // not their arguments.
    if (loginPassword.isEmpty())
        loginPassword = QUuid::createUuid().toString(QUuid::Id128);
    const QSqlDatabase pg = adminConnection(QStringLiteral("bench-postgres"), QStringLiteral("postgres"));
    const QString model = TestCluster::get().login.toUpper();
    QStringList run;
    for (int i = 0; i < k; ++i) {
        // The parent pid, room size and index make names such as tmop4321_20_3, distinct for each
        // room size in a run.
        const QString login = QStringLiteral("tmop%1_%2_%3").arg(QCoreApplication::applicationPid()).arg(k).arg(i);
        adminRun(pg, QStringLiteral("SELECT set_config('tm.login', :L, false), set_config('tm.pw', :W, false)"),
                 {{"L", login}, {"W", loginPassword}});
        adminRun(pg, QStringLiteral("DO $$ BEGIN EXECUTE format('CREATE ROLE %I LOGIN NOINHERIT PASSWORD %L IN ROLE vanto_user',"
                                    " current_setting('tm.login'), current_setting('tm.pw')); END $$"));
        logins << login;
        run << login;
        // The agent is 1 + i % agentes: with 7 agents, operator 9 works for agent 3.
        const QVariantMap v{{"U", login.toUpper()}, {"M", model}, {"A", 1 + i % agentes}};
        // Copies the template login's employee row with a new serial id, the new username and that
        // agent.
        adminRun(demo(), QStringLiteral(
            "INSERT INTO vanto_rh.funcionario SELECT (jsonb_populate_record(f, jsonb_build_object('id_funcionario',"
            " nextval(pg_get_serial_sequence('vanto_rh.funcionario', 'id_funcionario')), 'username', CAST(:U AS text),"
            " 'id_entidade', CAST(:A AS integer)))).* FROM vanto_rh.funcionario f WHERE f.username = :M"), v);
        // Each "table/column" pair copies the template's rows there, with the user column set to
        // the new login.
        for (const char *t : {"vanto.empresas_permitidas/usuario", "vanto_fin.regiao_usuario/usuario",
                              "vanto_ven.equipe_venda_usuario/username", "vanto_ven.permissao_analise_credito/usuario"}) {
            const QStringList tc = QString::fromLatin1(t).split(QLatin1Char('/'));
            adminRun(demo(), QStringLiteral("INSERT INTO %1 SELECT (jsonb_populate_record(x, jsonb_build_object('%2', CAST(:U AS text)))).*"
                                            " FROM %1 x WHERE x.%2 = :M").arg(tc[0], tc[1]), v);
        }
        // Creates a setup header with the next id for the login and copies the template's setup
        // items under it. The id is max + 1, read inside the statement; logins are made one after
        // another.
        adminRun(demo(), QStringLiteral(
            "WITH n AS (SELECT max(id_setup_entidade) + 1 AS id FROM vanto_ven.setup_entidade),"
            " s AS (INSERT INTO vanto_ven.setup_entidade (id_setup_entidade, username) SELECT id, :U FROM n)"
            " INSERT INTO vanto_ven.item_setup_entidade SELECT (jsonb_populate_record(i, jsonb_build_object('id_setup_entidade', n.id))).*"
            "   FROM vanto_ven.item_setup_entidade i JOIN vanto_ven.setup_entidade e USING (id_setup_entidade), n WHERE e.username = :M"), v);
    }
    return run;
}

// Only the server roles are dropped here, and IF EXISTS lets a role already gone pass; the demo
// database with their rows is dropped separately in main.
void dropLogins()
{
    const QSqlDatabase pg = adminConnection(QStringLiteral("bench-postgres"), QStringLiteral("postgres"));
    for (const QString &login : std::as_const(logins)) {
        adminRun(pg, QStringLiteral("SELECT set_config('tm.login', :L, false)"), {{"L", login}});
        adminRun(pg, QStringLiteral("DO $$ BEGIN EXECUTE format('DROP ROLE IF EXISTS %I', current_setting('tm.login')); END $$"));
    }
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// Busy and total jiffies of the machine's CPUs.
std::pair<double, double> cpuTimes()
{
    QFile f(QStringLiteral("/proc/stat"));
    if (!f.open(QIODevice::ReadOnly))
        return {0, 0};
    // The first line of /proc/stat sums every CPU. Fields 4 and 5 (idle and iowait) count as idle,
    // and all the rest as busy. An unreadable file gives {0, 0}.
    const QList<QByteArray> v = f.readLine().simplified().split(' ');
    double total = 0;
    for (int i = 1; i < v.size(); ++i)
        total += v[i].toDouble();
    const double idle = v.value(4).toDouble() + v.value(5).toDouble();
    return {total - idle, total};
}

// Per operator: its clients, each with the header of its last order, the stores of
// its network (for a network attendance) and N + 1 products its price table sells.
QStringList operatorClients(int k, int m, int n, int agentes)
{
    std::map<int, QStringList> byTable;
    QSqlQuery q = adminRun(demo(), QStringLiteral(
        "SELECT i.sequencial_tabela_preco, concat_ws('/', i.sequencial_produto, pr.codigo_produto, i.preco,"
        "       CASE WHEN pr.codigo_unidade_medida = 'KG' THEN 'KG' ELSE 'UN' END)"
        "  FROM vanto_ven.item_tabela_preco i JOIN vanto_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto"
        " WHERE i.venda_liberada = 1"
        "   AND NOT EXISTS (SELECT 1 FROM vanto_mat.historico_bloqueio_material b WHERE b.codigo_material = pr.codigo_material)"
        "   AND EXISTS (SELECT 1 FROM vanto_mat.saldo_estoque s WHERE s.sequencial_produto = pr.sequencial_produto"
        "                  AND s.codigo_empresa = 1 AND s.quantidade >= 100)"
        " ORDER BY 1, i.sequencial_produto"));
    while (q.next())
        byTable[q.value(0).toInt()] << q.value(1).toString();
    q = adminRun(demo(), QStringLiteral(
        "SELECT u.codigo_cliente, u.codigo_representante, u.sequencial_categoria_pedido, u.sequencial_tabela_preco,"
        "       u.sequencial_condicao_pagamento, u.id_especie_cobranca,"
        "       (SELECT string_agg(l.codigo_cliente::text, ';' ORDER BY l.codigo_cliente) FROM vanto_fin.cliente l"
        "         WHERE c.cgc_matriz = c.cgc AND l.cgc_matriz = c.cgc AND l.codigo_cliente <> c.codigo_cliente"
        "           AND l.sequencial_situacao_cliente = 1)"
        "  FROM (SELECT DISTINCT ON (codigo_cliente) * FROM vanto_ven.pedido WHERE codigo_empresa = 1 AND situacao <> 'C'"
        "          AND id_especie_cobranca <> 2 AND sequencial_pedido_origem IS NULL"
        "        ORDER BY codigo_cliente, sequencial_pedido DESC) u"
        "  JOIN vanto_fin.cliente c ON c.codigo_cliente = u.codigo_cliente"
        " WHERE c.sequencial_situacao_cliente = 1 AND c.limite_credito >= 20000"
        // orders of about 6,000 fit: no limit per order, and room in the credit of those checked
        "   AND COALESCE(c.limite_pedido, 0) = 0"
        "   AND COALESCE((SELECT m.limite_pedido FROM vanto_fin.cliente m WHERE m.cgc = c.cgc_matriz"
        "                  ORDER BY m.codigo_cliente LIMIT 1), 0) = 0"
        // (a network's credit is shared by its stores, which other operators sell to meanwhile)
        "   AND (c.bloqueio_limite = 0 OR c.cgc_matriz IS NULL AND vanto_fin_pkg_cliente.limite_credito(c.codigo_cliente)"
        "        - vanto_fin_pkg_cliente.valor_debito(c.codigo_cliente)"
        "        - vanto_fin_pkg_cliente.pedidos_pendentes(c.codigo_cliente, 0, 0) >= 15000)"
        "   AND EXISTS (SELECT 1 FROM vanto_fin.cliente_representante r WHERE r.codigo_cliente = c.codigo_cliente"
        "                  AND r.codigo_representante = u.codigo_representante AND r.data_exclusao IS NULL)"
        "   AND NOT EXISTS (SELECT 1 FROM vanto_fin.historico_bloqueio_cliente b WHERE b.codigo_cliente = c.codigo_cliente)"
        " ORDER BY u.codigo_cliente"));
    std::map<int, QStringList> plain, networks; // by agent
    while (q.next()) {
        const int table = q.value(3).toInt();
        const QStringList &all = byTable[table];
        // Clients whose table sells fewer than N + 1 products are skipped.
        if (all.size() < n + 1)
            continue;
        QStringList products;
        // Client 12 on a table of 50 products starts at 95028 % 50 = 28 and, with N = 10, takes
        // products 28 to 38, wrapping past the end.
        const int from = int(q.value(0).toLongLong() * 7919 % all.size());
        for (int j = 0; j <= n; ++j)
            products << all[(from + j) % all.size()];
        const QString lojas = q.value(6).toString();
        const QString text = QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                         q.value(3).toString(), q.value(4).toString(), q.value(5).toString(), lojas,
                                         products.join(QLatin1Char(';'))}.join(QLatin1Char(':'));
        (lojas.count(QLatin1Char(';')) >= 1 ? networks : plain)[q.value(1).toInt()] << text;
    }
    QStringList out;
    for (int i = 0; i < k; ++i) {
        const int agente = 1 + i % agentes;
        // r is the operator's rank among those with the same agent, and shared is how many there
        // are. With 20 operators and 7 agents, operator 3 has agent 4, rank 0, and shares it with
        // 10 and 17 (shared = 3), so the plain clients of an agent are dealt out without overlap.
        const int r = i / agentes, shared = (k - 1 - i % agentes) / agentes + 1;
        QStringList own;
        // every other operator starts with a network client
        if (i % 2 == 1 && r < networks[agente].size())
            own << networks[agente][r];
        // Up to M clients per operator. It may get fewer, or none, when the agent's lists run
        // short.
        for (int t = 0; own.size() < m && r + t * shared < plain[agente].size(); ++t)
            own << plain[agente][r + t * shared];
        out << own.join(QLatin1Char(','));
    }
    return out;
}

void BM_CallCentre(benchmark::State &state)
{
    // Set is accepted here even at 0, unlike envInt, so 0 turns pauses off. An unset variable
    // gives 1000.
    const int k = int(state.range(0));
    const int m = envInt("TM_BENCH_ATTENDANCES", 3);
    const int n = envInt("TM_BENCH_ITEMS", 10);
    // mean pause between steps: an operator reads the screen and talks to the client
    const int think = qEnvironmentVariableIsSet("TM_BENCH_THINK_MS") ? qEnvironmentVariableIntValue("TM_BENCH_THINK_MS") : 1000;
    // The count of agents fixes how logins and clients are spread among operators.
    const int agentes = int(adminNumber(QStringLiteral("SELECT count(*) FROM vanto_fin.representante")));
    const QStringList roomLogins = createLogins(k, agentes);
    const QStringList clients = operatorClients(k, m, n, agentes);
    std::map<std::string, std::vector<double>> times;
    QStringList orders, attendances, cancelled, networkOrders;
    std::map<QString, int> refusals;
    int crossSeen = 0, keyedBad = 0, refusedItems = 0, items = 0, dialogs = 0, failed = 0, altered = 0;
    double samples = 0, active = 0, lockWaits = 0, lwlockWaits = 0, ioWaits = 0;
    std::map<QString, int> waitEvents;
    for (auto _ : state) {
        std::vector<std::unique_ptr<QProcess>> ops;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TM_BENCH_LOGIN_PASSWORD"), loginPassword);
        const auto cpu0 = cpuTimes();
        QElapsedTimer wall;
        wall.start();
        for (int i = 0; i < k; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(env);
            // Operators 1, 5, 9 and so on alter, 3, 7, 11 and so on cancel. The argument list
            // makes argc 9 in the child's main, and the seed i + 1 keeps each operator's markers
            // distinct.
            const QString roles = i % 4 == 1 ? QStringLiteral("a") : i % 4 == 3 ? QStringLiteral("c") : QString();
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--operator"), demoName, roomLogins[i], QString::number(m), QString::number(think),
                      QString::number(i + 1), roles.isEmpty() ? QStringLiteral("-") : roles, clients[i]});
            ops.push_back(std::move(p));
        }
        // what the server's sessions wait on, sampled while the room works
        QSqlDatabase db = demo();
        for (auto &p : ops) {
            // Processes are waited for in order; each 250 ms timeout takes one sample of the other
            // active sessions in this database, grouped by wait type, with no wait type counted as
            // 'CPU'.
            while (!p->waitForFinished(250)) {
                QSqlQuery s = adminRun(db, QStringLiteral(
                    "SELECT coalesce(wait_event_type, 'CPU'), coalesce(wait_event, ''), count(*) FROM pg_stat_activity"
                    " WHERE datname = current_database() AND state = 'active' AND pid <> pg_backend_pid() GROUP BY 1, 2"));
                ++samples;
                while (s.next()) {
                    const QString type = s.value(0).toString();
                    const double c = s.value(2).toDouble();
                    active += c;
                    if (type == QLatin1String("Lock"))
                        lockWaits += c;
                    else if (type == QLatin1String("LWLock"))
                        lwlockWaits += c;
                    else if (type == QLatin1String("IO"))
                        ioWaits += c;
                    if (type != QLatin1String("CPU"))
                        waitEvents[type + QLatin1Char(':') + s.value(1).toString()] += int(c);
                }
            }
        }
        const auto cpu1 = cpuTimes();
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        // Busy share of all CPUs over the room's whole time: 600 busy out of 1000 jiffies gives
        // 60.
        state.counters["cpu_busy_pct"] = cpu1.second > cpu0.second ? 100 * (cpu1.first - cpu0.first) / (cpu1.second - cpu0.second) : 0;
        std::map<QString, int> seenItems;
        for (auto &p : ops) {
            // A nonzero exit, such as 20 from a TmError, counts as a failed operator and its error
            // output is shown. Lines holding "unexpected" are counted by text.
            const QByteArray errors = p->readAllStandardError();
            if (p->exitCode() != 0)
                ++failed, std::fprintf(stderr, "%s\n", errors.constData());
            // the messages the operator would have seen, counted by text
            for (const QByteArray &line : errors.split('\n'))
                if (line.contains("unexpected"))
                    ++refusals[QString::fromUtf8(line.simplified().left(140))];
            for (const QByteArray &line : p->readAllStandardOutput().split('\n')) {
                const QList<QByteArray> f = line.split(' ');
                // items counts only the plain "item" time lines, so added items from alterations
                // are included and the _db and _client lines are not.
                if (f[0] == "t" && f.size() == 3) {
                    times[f[1].toStdString()].push_back(f[2].toDouble());
                    items += f[1] == "item";
                } else if (f[0] == "order" && f.size() == 3) {
                    orders << QString::fromLatin1(f[1]), attendances << QString::fromLatin1(f[2]);
                } else if (f[0] == "seen" && f.size() == 3) {
                    seenItems[QString::fromLatin1(f[1])] = f[2].toInt();
                } else if (f[0] == "extra" && f.size() == 2) {
                    ++seenItems[QString::fromLatin1(f[1])];
                } else if (f[0] == "network" && f.size() == 2) {
                    networkOrders << QString::fromLatin1(f[1]);
                } else if (f[0] == "cancelled" && f.size() == 2) {
                    cancelled << QString::fromLatin1(f[1]);
                } else if (f[0] == "altered") {
                    ++altered;
                } else if (f[0] == "keyed") {
                    keyedBad += f.value(1) != "ok";
                } else if (f[0] == "refused") {
                    if (f.value(1) == "product")
                        ++refusedItems;
                    else
                        ++refusals[QString::fromUtf8(line.left(90))];
                } else if (f[0] == "dialogs" && f.size() == 2) {
                    dialogs += f[1].toInt();
                }
            }
        }
        // Orders per minute of wall time: 60 orders in 90 s give 9e10 / 6e10 = 1.5 minutes, so 40.
        state.counters["attendances_per_min"] = double(orders.size()) / (double(wall.nsecsElapsed()) / 6e10);
        // a session that saw more temporary items than its order has saw another's
        for (const auto &[pedido, seen] : seenItems)
            if (seen != int(adminNumber(QStringLiteral("SELECT count(*) FROM vanto_ven.item_pedido WHERE sequencial_pedido = %1").arg(pedido))))
                ++crossSeen;
    }
    for (const auto &[text, count] : refusals)
        std::fprintf(stderr, "%5d x %s\n", count, qPrintable(text));
    std::vector<std::pair<int, QString>> waits;
    for (const auto &[event, count] : waitEvents)
        waits.emplace_back(count, event);
    // Sorted by count, largest first; the eight most frequent waits are shown as a share of all
    // active samples.
    std::sort(waits.rbegin(), waits.rend());
    for (size_t i = 0; i < std::min<size_t>(8, waits.size()); ++i)
        std::fprintf(stderr, "wait %s: %.1f%% of active samples\n", qPrintable(waits[i].second), 100.0 * waits[i].first / std::max(1.0, active));
    // Builds an SQL IN list; an empty list gives "(0)" so the statements stay valid.
    const auto in = [](const QStringList &keys) {
        return keys.isEmpty() ? QStringLiteral("(0)") : QStringLiteral("(%1)").arg(keys.join(QLatin1Char(',')));
    };
    for (const auto &[step, v] : times) {
        state.counters[step + "_p50_ms"] = percentile(v, 0.5);
        state.counters[step + "_p95_ms"] = percentile(v, 0.95);
    }
    state.counters["operators"] = k;
    state.counters["think_ms"] = think;
    state.counters["attendances"] = orders.size();
    state.counters["failed_operators"] = failed;
    state.counters["items"] = items;
    state.counters["refused_items"] = refusedItems;
    state.counters["unexpected_dialogs"] = dialogs;
    state.counters["network_orders"] = networkOrders.size();
    state.counters["altered"] = altered;
    state.counters["cancelled"] = cancelled.size();
    state.counters["active_sessions_avg"] = samples > 0 ? active / samples : 0;
    state.counters["lock_wait_pct"] = active > 0 ? 100 * lockWaits / active : 0;
    state.counters["lwlock_wait_pct"] = active > 0 ? 100 * lwlockWaits / active : 0;
    state.counters["io_wait_pct"] = active > 0 ? 100 * ioWaits / active : 0;
    // More rows than distinct numbers among this run's orders means two orders shared a number.
    state.counters["v_duplicate_numbers"] =
        adminNumber(QStringLiteral("SELECT count(*) - count(DISTINCT numero_pedido) FROM vanto_ven.pedido WHERE sequencial_pedido IN ")
                    + in(orders));
    state.counters["v_cross_session_items"] = crossSeen;
    state.counters["v_cross_session_lists"] = keyedBad;
    state.counters["v_closed_without_items"] = adminNumber(QStringLiteral(
        "SELECT count(*) FROM vanto_ven.pedido p WHERE p.fechado = 1 AND p.sequencial_pedido IN %1"
        " AND NOT EXISTS (SELECT 1 FROM vanto_ven.item_pedido i WHERE i.sequencial_pedido = p.sequencial_pedido)").arg(in(orders)));
    // a closed network order has one store order per store it distributed to
    state.counters["v_store_order_sets"] = adminNumber(QStringLiteral(
        "SELECT count(*) FROM vanto_ven.pedido p WHERE p.sequencial_pedido IN %1 AND p.fechado = 1 AND p.situacao <> 'C'"
        " AND (SELECT count(*) FROM vanto_ven.pedido s WHERE s.sequencial_pedido_origem = p.sequencial_pedido AND s.situacao <> 'C')"
        "  <> (SELECT count(DISTINCT l) FROM vanto_ven.pedido_distribuicao_rede d JOIN vanto_ven.item_pedido i"
        "        ON i.sequencial_item_pedido = d.sequencial_item_pedido,"
        "        LATERAL (VALUES (d.codigo_cliente_1), (d.codigo_cliente_2)) v(l)"
        "       WHERE i.sequencial_pedido = p.sequencial_pedido AND l IS NOT NULL)").arg(in(networkOrders)));
    state.counters["v_occurrence_not_once"] = adminNumber(QStringLiteral(
        "SELECT count(*) FROM vanto_ven.pedido p WHERE p.fechado = 1 AND p.sequencial_pedido IN %1"
        " AND (SELECT count(*) FROM vanto_crm.historico_ocorrencia h WHERE h.sequencial_pedido = p.sequencial_pedido"
        "       AND h.id_tipo_ocorrencia = 1) <> 1").arg(in(orders)));
    // A closed order whose status is none of 'A', 'E' or 'C'.
    state.counters["v_half_closed"] = adminNumber(QStringLiteral(
        "SELECT count(*) FROM vanto_ven.pedido p WHERE p.sequencial_pedido IN %1 AND p.fechado = 1 AND p.situacao NOT IN ('A', 'E', 'C')").arg(in(orders)));
    state.counters["v_cancel_lost"] = adminNumber(QStringLiteral(
        "SELECT count(*) FROM vanto_ven.pedido WHERE situacao <> 'C' AND sequencial_pedido IN ") + in(cancelled));
    state.counters["closed"] = adminNumber(QStringLiteral("SELECT count(*) FROM vanto_ven.pedido WHERE fechado = 1 AND sequencial_pedido IN ") + in(orders));
    state.SetLabel(QStringLiteral("K=%1 M=%2 N=%3 think=%4ms").arg(k).arg(m).arg(n).arg(think).toStdString());
}
// TM_BENCH_OPERATORS may list several room sizes ("5,20,50"), run one after the other
void roomSizes(benchmark::internal::Benchmark *b)
{
    // An entry that does not parse becomes 0 and then runs as a room of 1.
    const QStringList sizes = qEnvironmentVariable("TM_BENCH_OPERATORS", QStringLiteral("20")).split(QLatin1Char(','));
    for (const QString &k : sizes)
        b->Arg(std::max(1, k.toInt()));
}
// One iteration per room size; its time is the room's wall time, set in BM_CallCentre.
BENCHMARK(BM_CallCentre)
    ->ArgName("operators")->Apply(roomSizes)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    usePrivateUserFolders();
    QApplication app(argc, argv);
    installStrictDialogs();
    // The operator form is chosen by exactly eight arguments after the program name;
    // arguments().mid(2) drops the program and "--operator".
    if (argc == 9 && QByteArray(argv[1]) == "--operator") {
        try {
            return runOperator(QCoreApplication::arguments().mid(2));
        } catch (const TmError &e) {
            // A TmError ends the operator with code 20, which the parent counts as failed.
            std::fprintf(stderr, "operator failed: %s\n", qPrintable(e.message()));
            return 20;
        }
    }
    // The demo is made once and shared by every room size; after the runs it is dropped, then the
    // login roles.
    demoName = createBenchDemo("callcentre", kScale);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    dropBenchDemo(demoName);
    dropLogins();
    return 0;
}
