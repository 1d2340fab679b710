// One unit of work on the module's connection: what stays after commit, rollback,
// an error, and a unit opened inside another.
#include "frame/errors.h"
#include "frame/session.h"
#include "frame/transaction.h"
#include "support/testdb.h"

namespace {

void insert(int n)
{
    execSql(QStringLiteral("INSERT INTO vanto.clausula_in (chave, numero) VALUES (77, :n)"), {{QStringLiteral("n"), n}});
}

QString kept()
{
    return sqlValue(QStringLiteral("SELECT string_agg(numero::text, ',' ORDER BY numero) FROM vanto.clausula_in WHERE chave = 77"))
        .toString();
}

} // namespace

class TestTransaction : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestDatabase::instance().connectModule(); }
    void init() { execSql(QStringLiteral("DELETE FROM vanto.clausula_in WHERE chave = 77")); }

    // outer: 1, inner: 2; how each ends, and what stays
    void nesting_data()
    {
        QTest::addColumn<bool>("innerCommits");
        QTest::addColumn<bool>("outerCommits");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both commit") << true << true << "1,2";
        QTest::newRow("inner undone, outer kept") << false << true << "1";
        QTest::newRow("inner kept, outer undone") << true << false << "";
        QTest::newRow("both undone") << false << false << "";
    }
    void nesting()
    {
        QFETCH(bool, innerCommits);
        QFETCH(bool, outerCommits);
        QFETCH(QString, expected);
        {
            Transaction outer;
            QVERIFY(!outer.isNested());
            insert(1);
            {
                Transaction inner;
                QVERIFY(inner.isNested());
                insert(2);
                if (innerCommits)
                    inner.commit();
            } // left without commit: undone
            if (outerCommits)
                outer.commit();
        }
        QCOMPARE(kept(), expected);
        // the connection is back to autocommit: a plain statement stays
        insert(3);
        QVERIFY(kept().endsWith(QLatin1String("3")));
    }

    // An error inside leaves nothing behind, and the error reaches the caller.
    void errorUndoesEverything()
    {
        bool raised = false;
        try {
            Transaction t;
            insert(1);
            execSql(QStringLiteral("SELECT 1 / 0"));
            t.commit();
        } catch (const TmError &) {
            raised = true;
        }
        QVERIFY(raised);
        QCOMPARE(kept(), QString());
        insert(2);
        QCOMPARE(kept(), QStringLiteral("2"));
    }

    // A failed statement inside a unit nested in another undoes the inner unit
    // only; the outer one goes on.
    void failedInnerUnitKeepsTheOuter()
    {
        Transaction outer;
        insert(1);
        try {
            Transaction inner;
            insert(2);
            execSql(QStringLiteral("SELECT 1 / 0"));
            inner.commit();
        } catch (const TmError &) {
        }
        insert(3);
        outer.commit();
        QCOMPARE(kept(), QStringLiteral("1,3"));
    }
};

TM_TEST_MAIN(TestTransaction)
#include "tst_transaction.moc"
