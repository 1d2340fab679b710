// An operator's day on a demo database: the library is loaded and driven through its
// four entry points as the shell does, and the day is played through the real
// windows. Keys go to the widget with the focus, clicks to widgets found by object
// name or visible text, message boxes are read and answered by their text. Each step
// waits for what the operator must then see; a crash, a message or window nobody
// expected, or a step that never shows what it should, ends the day as a failure.
//
// TM_WALK_PACE_MS=N pauses N ms before each step (to watch it under a visible
// display with QT_QPA_PLATFORM=xcb); TM_WALK_TRACE=1 prints every step;
// TM_WALK_SHOT=FILE saves the front window when the day stops.
#include "operator.h"
#include "support/pageserver.h"
#include "support/paymentmock.h"
#include "support/testdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <dlfcn.h>
#include <functional>
#include <memory>
#include <unistd.h>

using namespace Operator;

namespace {

using DBSyncXE_t = void (*)(void *, void *, const char *);
using SetEmpresa_t = void (*)(double);
using Ex_F_Telemarketing_t = void (*)(void *, bool);
using LibExit_t = void (*)();

// One thing the operator does, and what the operator then waits to see.
struct Step {
    QString name;
    std::function<void()> act;
    std::function<bool()> seen;
};

constexpr int kStepLimitMs = 30000;

// As the shell does before its application: the library's browser engine, loaded
// later, shares the OpenGL contexts.
const bool kSharedGl = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

} // namespace

class Walkthrough : public QObject {
    Q_OBJECT

    QString m_db;
    QSqlDatabase m_admin;
    PaymentMock m_payments;
    PageServer m_pages;
    QList<Step> m_day;
    int m_at = 0;
    bool m_acted = false;
    QElapsedTimer m_stepClock, m_dayClock;
    QTimer m_tick;
    int m_pace = 0;
    bool m_trace = false;
    QStringList m_done;

    // the day's clients, read from the demo as the operator would pick them
    QString m_cliente; // a client of the operator's own, outside any network
    QString m_rede;    // the head office of a network of the operator's
    QString m_cartao;  // a client of the operator's own who may pay by card
    QString m_registro; // a client whose state registration is checked on the header's save

    QVariant sql(const QString &text, const QVariantMap &params = {})
    {
        QSqlQuery q(m_admin);
        q.prepare(text);
        for (auto it = params.begin(); it != params.end(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), it.value());
        if (!q.exec())
            qFatal("%s\n%s", qPrintable(q.lastError().text()), qPrintable(text));
        return q.next() ? q.value(0) : QVariant();
    }

    // A statement as the demo's operator runs it (the worklist, what the desk lists).
    // The first client of the operator's week, in good standing and not attended
    // today, that also meets `condition` (over the week's row w and the client c).
    QString weekClient(const QString &condition, const QVariantMap &params = {})
    {
        return asOperator(QStringLiteral(
            "WITH semana AS (SELECT * FROM vanto_crm_pkg_agenda_callcenter.ppl_clientes_telemarketing(1, 'T', NULL))"
            "SELECT w.codigo_cliente FROM semana w"
            "  JOIN vanto_fin.cliente c ON c.codigo_cliente = w.codigo_cliente"
            " WHERE w.status = 'NORMAL' AND w.tipo IN ('N', 'A', 'C', 'B') AND w.data_atendimento IS NULL %1"
            " ORDER BY w.codigo_cliente LIMIT 1").arg(condition), params).toString();
    }

    QVariant asOperator(const QString &text, const QVariantMap &params = {})
    {
        const QString login = m_admin.driver()->escapeIdentifier(TestCluster::get().login, QSqlDriver::TableName);
        QSqlQuery(m_admin).exec(QStringLiteral("SET SESSION AUTHORIZATION ") + login);
        QSqlQuery(m_admin).exec(QStringLiteral("SET ROLE vanto_user"));
        const QVariant v = sql(text, params);
        QSqlQuery(m_admin).exec(QStringLiteral("RESET ROLE"));
        QSqlQuery(m_admin).exec(QStringLiteral("RESET SESSION AUTHORIZATION"));
        return v;
    }

    // --- the desk as the operator sees it
    static QWidget *desk() { return window(QStringLiteral("F_Telemarketing")); }
    static QWidget *worklist() { return child(desk(), QStringLiteral("cxGrid2")); }
    static QToolButton *weekButton(const char *name) { return child<QToolButton>(desk(), QLatin1String(name)); }
    static bool timerIdle(const char *name)
    {
        auto *t = desk() ? desk()->findChild<QTimer *>(QLatin1String(name)) : nullptr;
        return t && !t->isActive();
    }
        // the desk is up and nothing over it
    static bool deskReady()
    {
        QWidget *modal = QApplication::activeModalWidget();
        return desk() && (!modal || modal == desk()) && rows(worklist()) >= 0;
    }

    // Chooses an item of a combo as an operator does: opens the list and clicks it.
    static void choose(QComboBox *combo, const QString &item)
    {
        if (!combo)
            return;
        activate(combo);
        combo->showPopup();
        QAbstractItemView *list = combo->view();
        const int i = combo->findText(item);
        if (i < 0)
            return;
        const QRect r = list->visualRect(list->model()->index(i, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        activate(combo); // the list closed, its window has the keyboard again
    }
    static void chooseSearch(const QString &item)
    {
        choose(child<QComboBox>(desk(), QStringLiteral("ComboBoxPesquisa")), item);
    }
    static bool everyRowHas(const QString &caption, const QString &text)
    {
        const int n = rows(worklist());
        for (int r = 0; r < n; ++r)
            if (!cell(worklist(), r, caption).contains(text, Qt::CaseInsensitive))
                return false;
        return n > 0;
    }

    void add(const QString &name, std::function<void()> act, std::function<bool()> seen)
    {
        m_day.append({name, std::move(act), std::move(seen)});
    }

    // A search by one "Pesquisar por" item for a value of the day's client: the
    // client is listed, and only rows that match.
    void searchBy(const QString &item, const QString &caption)
    {
        auto value = std::make_shared<QString>();
        add(QStringLiteral("choose \"%1\" in \"Pesquisar por\"").arg(item), [item] { chooseSearch(item); },
            [] { return QApplication::focusWidget() == child(desk(), QStringLiteral("Edit2")); });
        add(QStringLiteral("type the client's \"%1\"").arg(caption), [=, this] {
            *value = cell(worklist(), findRow(worklist(), QStringLiteral("Código"), m_cliente), caption);
            type(*value);
        }, [=, this] {
            return !value->isEmpty() && findRow(worklist(), QStringLiteral("Código"), m_cliente) >= 0
                   && everyRowHas(caption, *value);
        });
    }

    void buildDay()
    {
        add(QStringLiteral("the desk opens on today's clients"), [] {}, [] {
            return deskReady() && rows(worklist()) > 0 && timerIdle("TimerControlaClick");
        });
        add(QStringLiteral("the operator clicks into the desk"), [] { activate(desk()); },
            [] { return QApplication::activeWindow() == desk(); });
        add(QStringLiteral("next week"), [] { click(weekButton("btnProximaSemana")); }, [] {
            return deskReady() && weekButton("btnSemanaAnterior")->isEnabled() && timerIdle("TimerControlaClick");
        });
        add(QStringLiteral("back to this week"), [] { click(weekButton("btnSemanaAnterior")); }, [] {
            return deskReady() && !weekButton("btnSemanaAnterior")->isEnabled() && timerIdle("TimerControlaClick");
        });
        auto before = std::make_shared<int>(0);
        add(QStringLiteral("untick \"Sem Agenda\""), [=] {
            *before = rows(worklist());
            click(child(desk(), QStringLiteral("ckbSemAgenda")));
        }, [=] { return timerIdle("TimerConsulta") && rows(worklist()) < *before; });
        add(QStringLiteral("tick \"Sem Agenda\" again"), [] { click(child(desk(), QStringLiteral("ckbSemAgenda"))); },
            [=] { return timerIdle("TimerConsulta") && rows(worklist()) == *before; });
        add(QStringLiteral("search by \"Data\" shows every client"), [] { chooseSearch(QStringLiteral("Data")); },
            [] { return findRow(worklist(), QStringLiteral("Código"), QString()) < 0 && rows(worklist()) > 0; });
        // the whole week is searched: the day's client is listed by each item
        searchBy(QStringLiteral("Nome Fantasia"), QStringLiteral("Nome Fantasia"));
        searchBy(QStringLiteral("CNPJ"), QStringLiteral("CNPJ/CPF"));
        searchBy(QStringLiteral("Cidade"), QStringLiteral("Cidade"));
        searchBy(QStringLiteral("Agente última Compra"), QStringLiteral("Agente"));
        searchBy(QStringLiteral("Razão Social"), QStringLiteral("Razão Social"));
        searchBy(QStringLiteral("Código"), QStringLiteral("Código"));
        add(QStringLiteral("Enter in the search box: the attendance of the client listed"), [] { key(Qt::Key_Return); },
            [this] {
                QWidget *a = window(QStringLiteral("F_TelemarketingAtendimento"));
                auto *codigo = child<QLabel>(a, QStringLiteral("txtCodigoCliente"));
                return codigo && codigo->text() == m_cliente;
            });
        attendanceSteps();
    }

    // --- the attendance as the operator sees it
    static QWidget *attendance() { return window(QStringLiteral("F_TelemarketingAtendimento")); }
    static QWidget *catalogue() { return child(attendance(), QStringLiteral("cxGrid1DBBandedTableView1")); }
    static QWidget *items() { return child(attendance(), QStringLiteral("gridItens")); }
    static QWidget *itemDialog() { return window(QStringLiteral("TF_TelemarketingPedidoItem")); }
    static bool attendanceReady()
    {
        return attendance() && QApplication::activeModalWidget() == attendance();
    }
    // Clicks the tab of that caption in the window's tab widget of that name.
    static void clickTab(QWidget *in, const char *tabs, const QString &caption)
    {
        auto *t = child<QTabWidget>(in, QLatin1String(tabs));
        if (!t)
            return;
        for (int i = 0; i < t->count(); ++i)
            if (plain(t->tabText(i)) == plain(caption)) {
                QTabBar *bar = t->tabBar();
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            }
    }
    static bool tabShown(QWidget *in, const char *tabs, const QString &caption)
    {
        auto *t = child<QTabWidget>(in, QLatin1String(tabs));
        return t && plain(t->tabText(t->currentIndex())) == plain(caption);
    }
    void showTab(const char *tabs, const QString &caption)
    {
        add(QStringLiteral("look at the tab \"%1\"").arg(caption), [=] { clickTab(attendance(), tabs, caption); },
            [=] { return attendanceReady() && tabShown(attendance(), tabs, caption); });
    }

    static QWidget *finish() { return window(QStringLiteral("F_TelemarketingFinalizar")); }
    static int salesToday() { auto *l = child<QLabel>(desk(), QStringLiteral("lblVendas")); return l ? l->text().toInt() : -1; }

    // "Finalizar", the occurrence with an observation, OK: the desk again, with one
    // more sale today and the client's order closed in the database.
    // "Finalizar", the occurrence with an observation, OK: the desk again, with the
    // day's sales counted and the order closed in the database (for a distribution,
    // one order per store in its place).
    void finishSale(const QString *cliente, int itens, int lojas = 0)
    {
        auto vendas = std::make_shared<int>(0);
        add(QStringLiteral("\"Finalizar\": the finish dialog"), [=] {
            *vendas = salesToday();
            click(button(attendance(), QStringLiteral("&Finalizar")));
        }, [] { return finish() && QApplication::activeModalWidget() == finish(); });
        add(QStringLiteral("an observation, OK: the desk counts the sale"), [] {
            click(child(finish(), QStringLiteral("Memo1")));
            type(QStringLiteral("Entregar pela manhã."));
            click(button(finish(), QStringLiteral("&OK")));
        // a distribution's count is the stores' orders, checked below
        }, [=] { return deskReady() && !attendance() && (lojas || salesToday() == *vendas + 1); });
        if (lojas == 0)
            add(QStringLiteral("the order is closed, with its items, in the operator's team"), [] {}, [=, this] {
                return sql(QStringLiteral(
                           "SELECT count(*) FROM vanto_ven.pedido p WHERE p.codigo_cliente = :c AND p.fechado = 1"
                           " AND p.situacao <> 'C' AND p.id_equipe_venda IS NOT NULL AND p.data_emissao >= date_trunc('day', now())"
                           " AND (SELECT count(*) FROM vanto_ven.item_pedido i WHERE i.sequencial_pedido = p.sequencial_pedido) = :n"),
                           {{QStringLiteral("c"), *cliente}, {QStringLiteral("n"), itens}}).toInt() == 1;
            });
        else
            add(QStringLiteral("the stores' orders replace the network's, in the operator's team"), [] {}, [=, this] {
                return sql(QStringLiteral(
                           "SELECT count(*) FROM vanto_ven.pedido p JOIN vanto_ven.pedido o ON o.sequencial_pedido = p.sequencial_pedido_origem"
                           " WHERE o.codigo_cliente = :c AND o.situacao = 'C' AND p.fechado = 1 AND p.id_equipe_venda IS NOT NULL"
                           " AND (SELECT count(*) FROM vanto_ven.item_pedido i WHERE i.sequencial_pedido = p.sequencial_pedido) = :n"),
                           {{QStringLiteral("c"), *cliente}, {QStringLiteral("n"), itens}}).toInt() == lojas;
            });
        add(QStringLiteral("the search still lists the client alone"), [] {}, [=] {
            return everyRowHas(QStringLiteral("Código"), *cliente);
        });
    }

    static QWidget *sales() { return child(desk(), QStringLiteral("View_MinhasVendas")); }
    // The row of a grid showing the text in any column.
    static int rowShowing(QWidget *grid, const QString &text)
    {
        QTableView *v = gridView(grid);
        for (int r = 0; v && r < v->model()->rowCount(); ++r)
            for (int c = 0; c < v->model()->columnCount(); ++c)
                if (!v->isColumnHidden(c) && v->model()->index(r, c).data().toString() == text)
                    return r;
        return -1;
    }
    QString todaysOrder()
    {
        return sql(QStringLiteral("SELECT max(numero_pedido) FROM vanto_ven.pedido WHERE codigo_cliente = :c AND fechado = 1"),
                   {{QStringLiteral("c"), m_cliente}}).toString();
    }

    void salesPanelSteps()
    {
        add(QStringLiteral("the tab \"Minhas Vendas\""), [] {
            auto *tabs = child<QTabWidget>(desk(), QStringLiteral("PageControl"));
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
        }, [] { return deskReady() && rows(sales()) >= 0 && sales()->isVisible(); });
        add(QStringLiteral("\"Hoje\" lists the sale just made"), [] {
            choose(child<QComboBox>(desk(), QStringLiteral("cmbPeriodo")), QStringLiteral("Hoje"));
        }, [this] { return deskReady() && rowShowing(sales(), todaysOrder()) >= 0; });
        openAndEscape(QStringLiteral("the sale's row, \"Consultar Pedido\""), [this] {
            QTableView *v = gridView(sales());
            const QModelIndex i = v->model()->index(rowShowing(sales(), todaysOrder()), 1);
            activate(v);
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
            click(button(desk(), QStringLiteral("Consultar Pedido")));
        }, "F_TelemarketingConsultaPedido");
        cancelSale();
    }

    // "Cancelar Pedidos" on the day's sale: a motive, "Confirmar": the order cancelled.
    void cancelSale()
    {
        add(QStringLiteral("the sale's row, \"Cancelar Pedidos\""), [this] {
            QTableView *v = gridView(sales());
            const QModelIndex i = v->model()->index(rowShowing(sales(), todaysOrder()), 1);
            activate(v);
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
            click(button(desk(), QStringLiteral("Cancelar Pedidos")));
        }, [] { return boxSays(QStringLiteral("Deseja cancelar o pedido selecionado ?")); });
        add(QStringLiteral("\"Sim\": the motive"), [] {
            QAbstractButton *sim = button(box(), QStringLiteral("&Sim"));
            click(sim ? sim : button(box(), QStringLiteral("&Yes"))); // without Qt's translations
        }, [] {
            QWidget *w = window(QStringLiteral("F_TelemarketingPedidoCancelamento"));
            return w && QApplication::activeModalWidget() == w;
        });
        add(QStringLiteral("\"SOLICITAÇÃO DO CLIENTE\", \"Confirmar\""), [] {
            QWidget *w = window(QStringLiteral("F_TelemarketingPedidoCancelamento"));
            auto *motivo = child<QComboBox>(w, QStringLiteral("cmbMotivo"));
            choose(motivo, motivo->itemText(motivo->findText(QStringLiteral("SOLICITAÇÃO"), Qt::MatchContains)));
            click(button(w, QStringLiteral("&Confirmar")));
        }, [this] {
            return deskReady() && !window(QStringLiteral("F_TelemarketingPedidoCancelamento"))
                   && sql(QStringLiteral("SELECT situacao FROM vanto_ven.pedido WHERE numero_pedido = :n"),
                          {{QStringLiteral("n"), todaysOrder()}}).toString() == QLatin1String("C");
        });
    }

    // Opens a window from the desk; Esc (or, where Esc has a job of its own there,
    // "Sair") closes it through its close guard.
    void openAndEscape(const QString &what, std::function<void()> open, const char *name, bool sair = false)
    {
        add(what + QStringLiteral(": its window"), std::move(open), [name] {
            QWidget *w = window(QLatin1String(name));
            return w && QApplication::activeModalWidget() == w;
        });
        add(sair ? QStringLiteral("\"Sair\" closes it") : QStringLiteral("Esc closes it"), [name, sair] {
            QWidget *w = window(QLatin1String(name));
            activate(w);
            if (sair)
                click(button(w, QStringLiteral("&Sair")));
            else
                key(Qt::Key_Escape);
        }, [name] { return !window(QLatin1String(name)) && deskReady(); });
    }

    static QWidget *distribution() { return child(attendance(), QStringLiteral("cxGridDistribuicaoRede")); }
    static QWidget *stores() { return window(QStringLiteral("TF_TelemarketingAtendimentoRede")); }
    static QWidget *storeGrid() { return child(stores(), QStringLiteral("cxGridRedesLojas")); }
    // The distribution grid's store columns, as the operator sees them, left to right.
    static QList<int> storeColumns()
    {
        QList<int> out;
        QTableView *v = gridView(distribution());
        for (int c = 0; v && c < v->model()->columnCount(); ++c)
            if (!v->isColumnHidden(c) && v->model()->headerData(c, Qt::Horizontal).toString().contains(QRegularExpression(QStringLiteral("^\\d+[\\r\\n]"))))
                out << c;
        return out;
    }
    // The item's distributed total, as the grid writes it (Brazilian number format).
    static double distributed(int row)
    {
        QTableView *v = gridView(distribution());
        for (int c = 0; v && c < v->model()->columnCount(); ++c)
            if (plain(v->model()->headerData(c, Qt::Horizontal).toString()) == QLatin1String("Total Distribuido"))
                return QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(v->model()->index(row, c).data().toString());
        return -1;
    }
    // Clicks a store cell of the first item and types into it; Enter.
    static void typeInStore(int store, const QString &quantity)
    {
        QTableView *v = gridView(distribution());
        const QModelIndex i = v->model()->index(0, storeColumns().value(store));
        activate(v);
        v->scrollTo(i);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
        type(quantity);
        key(Qt::Key_Return);
    }

    void startAttendance(const QString *cliente)
    {
        add(QStringLiteral("the tab \"Clientes\""), [] {
            auto *tabs = child<QTabWidget>(desk(), QStringLiteral("PageControl"));
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());
        }, [] { return deskReady() && worklist()->isVisible(); });
        add(QStringLiteral("search the client by its code"), [=] {
            click(child(desk(), QStringLiteral("Edit2")));
            key(Qt::Key_A, Qt::ControlModifier);
            type(*cliente);
        }, [=] { return everyRowHas(QStringLiteral("Código"), *cliente); });
        // the week may list the client twice (a schedule and today): its first row
        add(QStringLiteral("click the client's row, Enter: the attendance"), [] {
            clickCell(worklist(), 0, QStringLiteral("Código"));
            key(Qt::Key_Return);
        }, [=] {
            auto *codigo = child<QLabel>(attendance(), QStringLiteral("txtCodigoCliente"));
            return attendanceReady() && codigo && codigo->text() == *cliente;
        });
        showTab("PageControl1", QStringLiteral("Atendimento"));
    }

    // A network's order spread over two of its stores: a quantity over the item's is
    // refused with a message and nothing else, then the item is split between them.
    void networkSteps()
    {
        startAttendance(&m_rede);
        addItem(0, QStringLiteral("24")); // above the agent's minimum order for the charge kind
        add(QStringLiteral("tick \"Distribuição Rede\""), [] { click(child(attendance(), QStringLiteral("ckbDistribuicaoRede"))); },
            [] { return attendanceReady() && child<QCheckBox>(attendance(), QStringLiteral("ckbDistribuicaoRede"))->isChecked(); });
        showTab("PageControl1", QStringLiteral("Resumo do Pedido"));
        add(QStringLiteral("the tab \"Distribuição Rede\""), [] {
            clickTab(attendance(), "pageControlDetalhePedido", QStringLiteral("Distribuição Rede"));
        }, [] { return attendanceReady() && rows(distribution()) == 1; });
        add(QStringLiteral("\"Destinos\": the network's stores"), [] { click(button(attendance(), QStringLiteral("Destinos"))); },
            [] { return stores() && rows(storeGrid()) >= 2; });
        for (int store : {0, 1})
            add(QStringLiteral("tick a store"), [store] { clickCell(storeGrid(), store, QString()); }, [] { return stores(); });
        add(QStringLiteral("\"Confirmar\": a column per store"), [] { click(button(stores(), QStringLiteral("&Confirmar"))); },
            [] { return attendanceReady() && !stores() && storeColumns().size() == 2; });
        add(QStringLiteral("a store quantity over the item's, Enter: refused"), [] { typeInStore(0, QStringLiteral("99")); },
            [] { return boxSays(QStringLiteral("A quantidade total distribuída não pode ultrapassar")); });
        add(QStringLiteral("OK: the attendance goes on, nothing distributed"), [] { click(button(box(), QStringLiteral("OK"))); },
            [] { return attendanceReady() && distributed(0) == 0; });
        add(QStringLiteral("half to the first store"), [] { typeInStore(0, QStringLiteral("12")); },
            [] { return attendanceReady() && distributed(0) == 12; });
        add(QStringLiteral("the rest to the second"), [] { typeInStore(1, QStringLiteral("12")); },
            [] { return attendanceReady() && distributed(0) == 24; });
        finishSale(&m_rede, 1, 2);
    }

    // A card order: the card species chosen in the summary shows its payment
    // situation and history; finished, the payment service is asked for the link and
    // the order keeps it.
    void cardSteps()
    {
        startAttendance(&m_cartao);
        addItem(0, QStringLiteral("24"));
        showTab("PageControl1", QStringLiteral("Resumo do Pedido"));
        add(QStringLiteral("\"Espécie Cobrança\": \"CARTÃO DE CRÉDITO\", the payment situation"), [] {
            auto *especie = child<QComboBox>(attendance(), QStringLiteral("DBLookupComboBox5"));
            choose(especie, especie->itemText(especie->findText(QStringLiteral("CARTÃO DE CRÉDITO"), Qt::MatchEndsWith)));
        }, [] {
            auto *situacao = child<QLabel>(attendance(), QStringLiteral("lblSituacaoPagamento"));
            return attendanceReady() && situacao && situacao->isVisible()
                   && situacao->text() == QStringLiteral("Aguardando geração do link.");
        });
        add(QStringLiteral("the payment situation's \"...\": the transactions' history"), [] {
            click(child(attendance(), QStringLiteral("btnSituacaoPagamento")));
        }, [] {
            QWidget *w = window(QStringLiteral("F_HistoricoTransacaoPagamentoCRM"));
            return w && QApplication::activeModalWidget() == w;
        });
        add(QStringLiteral("Esc closes the history"), [] {
            activate(window(QStringLiteral("F_HistoricoTransacaoPagamentoCRM")));
            key(Qt::Key_Escape);
        }, [] { return !window(QStringLiteral("F_HistoricoTransacaoPagamentoCRM")) && attendanceReady(); });
        auto links = std::make_shared<qsizetype>(0);
        add(QStringLiteral("the card order is about to be finished"), [=, this] {
            *links = m_payments.requestsOf(QStringLiteral("CriarLinkPagamento")).size();
        }, [] { return true; });
        finishSale(&m_cartao, 1);
        add(QStringLiteral("the payment service made the link, the order keeps it"), [] {}, [=, this] {
            return m_payments.requestsOf(QStringLiteral("CriarLinkPagamento")).size() == *links + 1
                   && sql(QStringLiteral(
                          "SELECT count(*) FROM vanto_ven.pedido p WHERE p.codigo_cliente = :c AND p.fechado = 1"
                          " AND p.id_especie_cobranca = 2 AND p.id_link IS NOT NULL AND p.cartao_situacao IS NOT NULL"),
                          {{QStringLiteral("c"), m_cartao}}).toInt() == 1;
        });
    }

    // A client of a state whose registration is checked: saving the order's header
    // consults the state's page; the check ends by itself and the attendance goes on.
    void registrySteps()
    {
        auto consultas = std::make_shared<int>(0);
        add(QStringLiteral("the registry pages asked for so far"), [=, this] { *consultas = m_pages.requests().size(); },
            [] { return true; });
        startAttendance(&m_registro);
        addItem(0, QStringLiteral("24"));
        finishSale(&m_registro, 1);
        add(QStringLiteral("the header's save consulted the client's state page"), [] {}, [=, this] {
            const QString uf = sql(QStringLiteral("SELECT lower(uf) FROM vanto_fin.cliente WHERE codigo_cliente::text = :c"),
                                   {{QStringLiteral("c"), m_registro}}).toString();
            const QList<PageServer::Request> seen = m_pages.requests().mid(*consultas);
            return !uf.isEmpty() && std::any_of(seen.begin(), seen.end(), [&](const PageServer::Request &r) {
                return r.path.endsWith(QStringLiteral("/sintegra/") + uf + QStringLiteral(".html"));
            });
        });
    }

    void attendanceSteps()
    {
        for (const char *tab : {"Títulos a Receber", "Dados Cadastrais", "Crédito/Bloqueio", "Ocorrências", "Créditos"})
            showTab("PageControlPerfil", QString::fromUtf8(tab));
        showTab("PageControlDetalhePerfil", QStringLiteral("Gráficos (Últimos 12 meses)"));
        showTab("PageControlDetalhePerfil", QStringLiteral("Últimas Compras"));
        showTab("PageControl1", QStringLiteral("Atendimento"));
        add(QStringLiteral("the catalogue lists the price table's products"), [] {},
            [] { return attendanceReady() && rows(catalogue()) > 0; });
        // product 1001 comes in boxes of 6
        addItem(0, QStringLiteral("10"), QStringLiteral("deve ser múltipla da embalagem (6)"), QStringLiteral("12"));
        addItem(1, QStringLiteral("24"));
        addItem(2, QStringLiteral("12"));
        addItem(3, QStringLiteral("5"));
        finishSale(&m_cliente, 4);
        salesPanelSteps();
        networkSteps();
        cardSteps();
        if (!qEnvironmentVariableIsSet("TM_FAKETIME")) // the browser engine does not run on the faked clock
            registrySteps();
        openAndEscape(QStringLiteral("Alt+P, \"Perfil do Cliente\""), [] { activate(desk()); shortcut('p'); },
                      "F_TelemarketingPerfilCliente", true); // Esc there goes to its product search
        openAndEscape(QStringLiteral("Alt+G, \"Consulta Agendamentos\""), [] { activate(desk()); shortcut('g'); },
                      "F_TelemarketingAgendamentos");
        openAndEscape(QStringLiteral("\"Solicitar Crédito\""), [] { click(button(desk(), QStringLiteral("Solicitar &Crédito"))); },
                      "F_Solicita_Alteracao_Credito");
        add(QStringLiteral("the desk closes"), [] { desk()->close(); }, [] { return !desk(); });
    }

    // Finds the catalogue's product by typing part of its description, clicks its row,
    // Enter: the item dialog; the quantity typed and "Grava": the order's new item.
    // With a refusal, the entry is corrected in the open dialog to `corrected`.
    void addItem(int catalogueRow, const QString &quantity, const QString &refusal = {}, const QString &corrected = {})
    {
        auto descricao = std::make_shared<QString>();
        auto before = std::make_shared<int>(0);
        add(QStringLiteral("type part of a product's description in the catalogue search"), [=] {
            auto *search = child<QLineEdit>(attendance(), QStringLiteral("EdtPesquisa"));
            click(search);
            key(Qt::Key_A, Qt::ControlModifier);
            key(Qt::Key_Delete); // the whole catalogue again
            *descricao = cell(catalogue(), catalogueRow, QStringLiteral("Descrição"));
            *before = rows(items());
            type(descricao->left(descricao->lastIndexOf(QLatin1Char(' '))));
        }, [=] {
            const int n = rows(catalogue());
            return attendanceReady() && n > 0 && findRow(catalogue(), QStringLiteral("Descrição"), *descricao) >= 0;
        });
        add(QStringLiteral("click the product, Enter: the item dialog"), [=] {
            clickCell(catalogue(), findRow(catalogue(), QStringLiteral("Descrição"), *descricao), QStringLiteral("Descrição"));
            key(Qt::Key_Return);
        }, [=] { return itemDialog() && QApplication::activeModalWidget() == itemDialog(); });
        auto typeQuantity = [](const QString &q) {
            click(child(itemDialog(), QStringLiteral("edtQuantidade")));
            key(Qt::Key_A, Qt::ControlModifier);
            type(q);
            click(button(itemDialog(), QStringLiteral("&Grava")));
        };
        if (!refusal.isEmpty()) {
            add(QStringLiteral("type a quantity the rules refuse, \"Grava\""), [=] { typeQuantity(quantity); },
                [=] { return boxSays(refusal); });
            add(QStringLiteral("OK on the refusal: the dialog keeps the entry, no new item"),
                [] { click(button(box(), QStringLiteral("OK"))); },
                [=] { return !box() && itemDialog() && QApplication::activeModalWidget() == itemDialog()
                             && rows(items()) == *before; });
            add(QStringLiteral("correct the quantity in the dialog, \"Grava\": the item is taken"),
                [=] { typeQuantity(corrected); },
                [=] { return attendanceReady() && !itemDialog() && rows(items()) == *before + 1; });
            return;
        }
        add(QStringLiteral("type the quantity, \"Grava\""), [=] { typeQuantity(quantity); },
            [=] { return attendanceReady() && !itemDialog() && rows(items()) == *before + 1; });
    }

    void tick()
    {
        if (m_at >= m_day.size())
            return;
        const Step &s = m_day[m_at];
        if (!m_acted) {
            if (m_stepClock.elapsed() < m_pace)
                return;
            m_acted = true;
            m_stepClock.restart();
            if (m_trace)
                qInfo("step: %s", qPrintable(s.name));
            QTimer::singleShot(1, this, [act = s.act] { act(); }); // may open a modal window
            return;
        }
        if (s.seen()) {
            m_done << QStringLiteral("%1 (%2 ms)").arg(s.name).arg(m_stepClock.elapsed());
            ++m_at;
            m_acted = false;
            m_stepClock.restart();
            return;
        }
        if (m_trace && m_stepClock.elapsed() % 2000 < 6)
            qInfo("waiting %lld ms for: %s", m_stepClock.elapsed(), qPrintable(s.name));
        if (m_stepClock.elapsed() > kStepLimitMs)
            giveUp(s.name);
    }

    // The day cannot go on: say where it stopped and what was on the screen.
    [[noreturn]] void giveUp(const QString &step)
    {
        QStringList shown;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                shown << QStringLiteral("%1 \"%2\"").arg(w->objectName(), w->windowTitle());
        QString message = QStringLiteral("FAIL! the day stopped at \"%1\"\n  windows: %2\n  focus: %3")
                              .arg(step, shown.join(QStringLiteral(", ")),
                                   QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("none"));
        if (QMessageBox *b = box())
            message += QStringLiteral("\n  message box: ") + b->text();
        if (auto *combo = child<QComboBox>(desk(), QStringLiteral("ComboBoxPesquisa")))
            message += QStringLiteral("\n  desk: \"Pesquisar por\" %1, %2 rows, %3 sales today")
                           .arg(combo->currentText()).arg(rows(worklist())).arg(salesToday());
        for (const QString &d : m_done)
            message += QStringLiteral("\n  done: ") + d;
        if (QWidget *w = front(); w && qEnvironmentVariableIsSet("TM_WALK_SHOT"))
            w->grab().save(qEnvironmentVariable("TM_WALK_SHOT"));
        fprintf(stderr, "%s\n", qPrintable(message));
        fflush(stderr);
        dropClusterDatabase(m_db);
        ::_exit(1);
    }

private slots:
    void initTestCase()
    {
        m_db = QStringLiteral("tm_walk_%1").arg(::getpid());
        createDemoDatabase(m_db, 1);
        m_admin = adminConnection(QStringLiteral("tm-walk"), m_db);
        QVERIFY(m_payments.start());
        m_payments.setCredentials(sql(QStringLiteral("SELECT usuario FROM vanto_mat.integracao_api WHERE id_integracao_api = 1")).toString(),
                                  sql(QStringLiteral("SELECT senha FROM vanto_mat.integracao_api WHERE id_integracao_api = 1")).toString());
        QVERIFY(m_pages.start() > 0);
        sql(QStringLiteral("UPDATE vanto_mat.integracao_api SET url = :url WHERE id_integracao_api = 1"),
            {{QStringLiteral("url"), m_payments.baseUrl().toString()}});
        sql(QStringLiteral("UPDATE vanto_mat.estado SET site_sintegra = :base || lower(uf) || '.html'"),
            {{QStringLiteral("base"), m_pages.baseUrl() + QStringLiteral("sintegra/")}});
        // the operator's own client in a state without the registry check, outside any
        // network, in good standing and not yet attended today
        m_cliente = weekClient(QStringLiteral(
            "   AND (SELECT count(*) FROM semana o"
            "        WHERE o.codigo_cliente = w.codigo_cliente) = 1 AND w.cgc_matriz IS NULL AND c.uf IN ('GO', 'PE', 'RS')"));
        QVERIFY(!m_cliente.isEmpty());
        m_rede = weekClient(QStringLiteral(
            "   AND c.uf IN ('GO', 'PE', 'RS')"
            "   AND (SELECT count(*) FROM vanto_fin.cliente s WHERE s.cgc_matriz = c.cgc AND s.codigo_cliente <> c.codigo_cliente) >= 2"));
        QVERIFY(!m_rede.isEmpty());
        m_cartao = weekClient(QStringLiteral(
            "   AND (SELECT count(*) FROM semana o WHERE o.codigo_cliente = w.codigo_cliente) = 1"
            "   AND w.cgc_matriz IS NULL AND c.uf IN ('GO', 'PE', 'RS') AND w.codigo_cliente::text <> :dia"
            "   AND EXISTS (SELECT 1 FROM vanto_fin.especie_cobranca_cliente e"
            "               WHERE e.codigo_cliente = c.codigo_cliente AND e.id_especie_cobranca = 2)"), {{QStringLiteral("dia"), m_cliente}});
        QVERIFY(!m_cartao.isEmpty());
        m_registro = weekClient(QStringLiteral(
            "   AND (SELECT count(*) FROM semana o WHERE o.codigo_cliente = w.codigo_cliente) = 1"
            "   AND w.cgc_matriz IS NULL AND c.tipo_pessoa = 'J' AND c.inscricao_estadual <> 'ISENTO' AND c.inscricao_estadual NOT LIKE '%9'"
            "   AND c.uf NOT IN ('GO', 'DF', 'RS', 'PE', 'RO', 'SP', 'RJ', 'PR')"));
        QVERIFY(!m_registro.isEmpty());
        m_pace = qEnvironmentVariableIntValue("TM_WALK_PACE_MS");
        m_trace = qEnvironmentVariableIntValue("TM_WALK_TRACE") != 0;
    }

    void cleanupTestCase()
    {
        m_admin = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("tm-walk"));
        dropClusterDatabase(m_db);
    }

    void aDayAtTheDesk()
    {
        const TestCluster &c = TestCluster::get();
        void *lib = dlopen(TM_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(lib, dlerror());
        auto dbSync = reinterpret_cast<DBSyncXE_t>(dlsym(lib, "DBSyncXE"));
        auto setEmpresa = reinterpret_cast<SetEmpresa_t>(dlsym(lib, "SetEmpresa"));
        auto exDesk = reinterpret_cast<Ex_F_Telemarketing_t>(dlsym(lib, "Ex_F_Telemarketing"));
        auto libExit = reinterpret_cast<LibExit_t>(dlsym(lib, "LibExit"));
        QVERIFY(dbSync && setEmpresa && exDesk && libExit);
        const QByteArray settings = QStringLiteral("SERVER NAME=127.0.0.1:%1/%2\nUSER NAME=%3\nPASSWORD=%4\nDEFAULT COMPANY=1\n")
                                        .arg(c.port).arg(m_db, c.login, c.loginPassword).toUtf8();
        buildDay();
        connect(&m_tick, &QTimer::timeout, this, &Walkthrough::tick);
        m_tick.start(5);
        m_dayClock.start();
        m_stepClock.start();
        dbSync(nullptr, nullptr, settings.constData());
        setEmpresa(1);
        exDesk(nullptr, true); // the modal desk: returns when the operator closes it
        m_tick.stop();
        libExit();
        if (m_acted && m_at < m_day.size() && m_day[m_at].seen()) // closing the desk ends the day
            ++m_at;
        if (m_at < m_day.size())
            giveUp(m_day[m_at].name);
        qInfo("the day took %lld ms over %lld steps", m_dayClock.elapsed(), qint64(m_day.size()));
    }
};

TM_TEST_MAIN(Walkthrough)
#include "tst_walkthrough.moc"
