/*
 * Tests the dataset against a real PostgreSQL schema of products and categories: parameters, field
 * types, navigation and states, filters, read order, locate, the change log, writes by key and the
 * reconcile actions for refused writes. Where exact values matter, driverRead runs the same
 * statement through a plain QSqlQuery on the dataset's connection and converts each value to the
 * dataset's type. The dataset must then match the Qt driver value for value, as compared by
 * identical. The column helper walks every visible row, and most tests see filtering and order
 * through it. init reseeds five products before every test, and item 1 refers to product 20, so
 * deleting 20 fails.
 */
#include "dataset/dataset.h"
#include "dataset/flags.h"
#include "frame/errors.h"
#include "frame/session.h"
#include "support/dialogscript.h"
#include "support/testdb.h"

#include <QSignalSpy>
#include <QSqlField>
#include <QSqlRecord>
#include <cmath>

// Registered so Filter and ReconcileAction can be the types of columns in data-driven rows.
Q_DECLARE_METATYPE(Filter)
Q_DECLARE_METATYPE(ReconcileAction)

namespace {

// The product rows with their joined category name, in key order. driverRead uses the same text,
// so the two reads line up row for row.
const char *const kProdutos = "SELECT p.seq, p.codigo, p.descricao, p.preco, p.quantidade, p.data_cad, p.obs, "
                              "p.id_categoria, c.descricao AS desc_categoria "
                              "FROM tst_ds.produto p LEFT JOIN tst_ds.categoria c ON c.id = p.id_categoria "
                              "ORDER BY p.seq";

// The order of a dataset's visible rows, by one field.
QVariantList column(DataSet &ds, const QString &field)
{
    QVariantList out;
    // The freezer keeps views from following each step of the walk; the walk leaves the dataset at
    // eof.
    ControlsFreezer freeze(&ds);
    ds.first();
    // eof becomes true when next moves past the last row, so the loop collects every row.
    while (!ds.eof()) {
        out << ds.value(field);
        ds.next();
    }
    return out;
}

// The editable product set as the module's data modules prepare it.
void prepare(DataSet &ds)
{
    // Unlike the helper of the same name for the record screens, this one does not open, so tests
    // can set filters, parameters or events first.
    ds.setSql(QString::fromLatin1(kProdutos));
    ds.setUpdateTable(QStringLiteral("TST_DS.PRODUTO"));
    // SEQ is the key that writes use; DESC_CATEGORIA, from the joined table, is left out of
    // writes.
    ds.events.afterOpen = [](DataSet &d) {
        SetFlagKey(d, {QStringLiteral("SEQ")});
        SetFlagField(d, {QStringLiteral("DESC_CATEGORIA")});
    };
}

// The same value with the same type (nulls of any type alike, NaN equal to NaN).
bool identical(const QVariant &a, const QVariant &b)
{
    // Two nulls count as equal even when their types differ; a null and a value never do.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (a.typeId() != b.typeId())
        return false;
    // NaN is unequal to itself under ==, so it gets its own case.
    if (a.typeId() == QMetaType::Double && std::isnan(a.toDouble()))
        return std::isnan(b.toDouble());
    // QDateTime equality compares instants only. The ISO text with milliseconds also shows how the
    // offset is written, so 12:00Z and 14:00+02:00 are the same instant but still differ here.
    if (a.typeId() == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime() && a.toDateTime().toString(Qt::ISODateWithMs) == b.toDateTime().toString(Qt::ISODateWithMs);
    return a == b;
}

// What the Qt driver itself reads for a statement: fields and values brought
// to the dataset's types, or the error as the dataset would raise it.
struct DriverRead {
    // names, types and sizes hold one entry per column; each row holds values in the same column
    // order. error and code stay empty when the statement ran.
    QStringList names;
    QList<int> types, sizes;
    QList<QVariantList> rows;
    QString error, code;
};

DriverRead driverRead(const QString &sql, const QVariantMap &params)
{
    DriverRead out;
    QSqlQuery q(Global_Library->DBXConnection());
    // One pass is all that is needed, and forward-only spares the query from keeping the rows it
    // has passed.
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    if (ok) {
        for (auto it = params.constBegin(); it != params.constEnd(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), it.value());
        ok = q.exec();
    }
    if (!ok) {
        // dbErrorMessage formats the text, and the dataset's error must match it word for word,
        // along with the native code.
        out.error = dbErrorMessage(q.lastError());
        out.code = q.lastError().nativeErrorCode();
        return out;
    }
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        out.names << rec.fieldName(i);
        out.types << rec.field(i).typeID();
        // QSqlField::length is -1 when the length is unknown; that is kept as size 0.
        out.sizes << qMax(0, rec.field(i).length());
    }
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < rec.count(); ++i)
            row << (q.isNull(i) ? QVariant() : datasetValue(q.value(i), out.types[i]));
        out.rows << row;
    }
    return out;
}

} // namespace

class TestDataSet : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // preco must not be negative and item references produto, which gives a check refusal and
        // a foreign key refusal on demand.
        TestDatabase::instance().exec(QStringLiteral(R"(
            CREATE SCHEMA tst_ds;
            GRANT USAGE ON SCHEMA tst_ds TO PUBLIC;
            CREATE TABLE tst_ds.categoria (id int PRIMARY KEY, descricao varchar(40));
            CREATE TABLE tst_ds.produto (
                seq numeric(10) PRIMARY KEY, codigo varchar(10), descricao varchar(60),
                preco numeric(12,4) CHECK (preco >= 0), quantidade int, data_cad timestamp(0),
                obs text, id_categoria int REFERENCES tst_ds.categoria);
            CREATE TABLE tst_ds.item (id int PRIMARY KEY, seq_produto numeric(10) REFERENCES tst_ds.produto);
            GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA tst_ds TO PUBLIC;
        )"));
        TestDatabase::instance().connectModule();
    }

    void init()
    {
        // Row 21 has a null quantidade, rows 20 and 30 a null data_cad, and row 30 no category;
        // item 1 refers to row 20.
        TestDatabase::instance().exec(QStringLiteral(R"(
            TRUNCATE tst_ds.item, tst_ds.produto, tst_ds.categoria;
            INSERT INTO tst_ds.categoria VALUES (1, 'Frios'), (2, 'Carnes');
            INSERT INTO tst_ds.produto VALUES
              (10, '0010', 'PRESUNTO', 12.5, 3, '2024-03-01 00:00:00', NULL, 1),
              (12, '0012', 'SALAME', 30.25, 0, '2024-03-02 10:30:00', 'longo', 1),
              (20, '0020', 'PICANHA', 89.9, 7, NULL, NULL, 2),
              (21, '0021', 'ALCATRA', 45, NULL, '2024-03-05 00:00:00', NULL, 2),
              (30, '0030', 'Sem categoria', 0, 1, NULL, NULL, NULL);
            INSERT INTO tst_ds.item VALUES (1, 20);
        )"));
    }

    void typedParameters_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QVariantList>("expected");
        const QString base = QStringLiteral("SELECT seq FROM tst_ds.produto WHERE ");
        // Parameter names ignore case, so Cat fills both :CAT and :cat. Category 2 gives 20 and
        // 21, and seq = 2 * 10 gives 20 again, for 20 and 21.
        QTest::newRow("number, repeated and in another case")
            << base + QStringLiteral("id_categoria = :CAT OR seq = :cat * 10 ORDER BY seq")
            << QVariantMap{{QStringLiteral("Cat"), 2.0}} << QVariantList{20.0, 21.0};
        QTest::newRow("date") << base + QStringLiteral("data_cad >= :DATA ORDER BY seq")
                              << QVariantMap{{QStringLiteral("DATA"), QDateTime(QDate(2024, 3, 2), QTime(0, 0))}}
                              << QVariantList{12.0, 21.0};
        // Neither the :: cast nor the colon inside quotes is a parameter; only :NOME is. LIKE
        // 'PI%' keeps PICANHA, and no obs equals 'a:b'.
        QTest::newRow("text, with a cast and a quoted colon")
            << base + QStringLiteral("descricao LIKE :NOME::text || '%' AND obs IS DISTINCT FROM 'a:b' ORDER BY seq")
            << QVariantMap{{QStringLiteral("NOME"), QStringLiteral("PI")}} << QVariantList{20.0};
        // A typed null for the parameter, so COALESCE falls back to 30.
        QTest::newRow("null number") << base + QStringLiteral("seq = COALESCE(:SEQ, 30)")
                                     << QVariantMap{{QStringLiteral("SEQ"), QVariant(QMetaType(QMetaType::Double))}}
                                     << QVariantList{30.0};
    }
    void typedParameters()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantMap, params);
        QFETCH(QVariantList, expected);
        DataSet ds(QStringLiteral("Q_Teste"), nullptr);
        ds.setSql(sql);
        for (auto it = params.constBegin(); it != params.constEnd(); ++it)
            ds.setParam(it.key(), it.value());
        ds.open();
        QCOMPARE(column(ds, QStringLiteral("SEQ")), expected);
        // refresh reads again with the same parameters
        TestDatabase::instance().exec(QStringLiteral("DELETE FROM tst_ds.item; DELETE FROM tst_ds.produto WHERE seq = %1")
                                          .arg(expected.last().toInt()));
        ds.refresh();
        QCOMPARE(ds.recordCount(), expected.size() - 1);
    }

    void statementReplacedKeepsParameterValues()
    {
        DataSet ds;
        ds.setSql(QStringLiteral("SELECT seq FROM tst_ds.produto WHERE id_categoria = :cat"));
        // Category 1 holds rows 10 and 12.
        ds.setNumber(QStringLiteral("CAT"), 1);
        ds.open();
        QCOMPARE(ds.recordCount(), 2);
        // Replacing the statement closes the dataset, but the value of CAT carries over to the new
        // statement's parameter of that name. Row 12 has quantity 0, which leaves 10.
        ds.setSql(QStringLiteral("SELECT seq FROM tst_ds.produto WHERE id_categoria = :CAT AND quantidade > 0"));
        QVERIFY(!ds.isActive());
        ds.open();
        QCOMPARE(column(ds, QStringLiteral("seq")), QVariantList{10.0});
        // Setting a parameter the statement does not have throws.
        QVERIFY_THROWS_EXCEPTION(TmError, ds.setParam(QStringLiteral("OUTRO"), 1));
    }

    // Parameters from a map: the statement's own, in any case; other names are
    // ignored and parameters the map does not name keep their values.
    void paramsFromMap()
    {
        DataSet ds;
        ds.setSql(QStringLiteral("SELECT seq FROM tst_ds.produto WHERE id_categoria = :CAT AND quantidade > :Minimo ORDER BY seq"));
        ds.setNumber(QStringLiteral("MINIMO"), 5);
        // cat sets CAT and OUTRO is dropped, while MINIMO keeps 5. Category 2 with a quantity
        // above 5 keeps only 20, because row 21's quantity is null.
        ds.setParamsFrom({{QStringLiteral("cat"), 2.0}, {QStringLiteral("OUTRO"), 1.0}});
        QVERIFY(!ds.hasParam(QStringLiteral("OUTRO")));
        QCOMPARE(ds.param(QStringLiteral("CAT")), QVariant(2.0));
        QCOMPARE(ds.param(QStringLiteral("minimo")), QVariant(5.0));
        ds.open();
        QCOMPARE(column(ds, QStringLiteral("SEQ")), QVariantList{20.0});
    }

    void fieldsAndTypes()
    {
        DataSet ds;
        prepare(ds);
        ds.open();
        struct Expect { const char *name; FieldType type; };
        // numeric columns come back as Float, int as Integer, varchar as String, timestamp as
        // DateTime and text as Memo. Field names match in any case.
        for (const Expect &e : {Expect{"SEQ", FieldType::Float}, Expect{"Codigo", FieldType::String},
                                Expect{"preco", FieldType::Float}, Expect{"QUANTIDADE", FieldType::Integer},
                                Expect{"DATA_CAD", FieldType::DateTime}, Expect{"OBS", FieldType::Memo}})
            QCOMPARE(ds.fieldByName(QString::fromLatin1(e.name))->type(), e.type);
        // varchar(10) gives a size of 10.
        QCOMPARE(ds.fieldByName(QStringLiteral("codigo"))->size(), 10);
        // findField answers null for an unknown name, where fieldByName throws.
        QVERIFY(!ds.findField(QStringLiteral("NAO_EXISTE")));
        QVERIFY_THROWS_EXCEPTION(TmError, ds.fieldByName(QStringLiteral("NAO_EXISTE")));

        QVERIFY(ds.locate(QStringLiteral("SEQ"), 21));
        Field *qtd = ds.fieldByName(QStringLiteral("QUANTIDADE"));
        QVERIFY(qtd->isNull());
        // A null integer field reads as 0 through asInteger.
        QCOMPARE(qtd->asInteger(), 0);
        QCOMPARE(ds.fieldByName(QStringLiteral("DATA_CAD"))->value().typeId(), int(QMetaType::QDateTime));
        QCOMPARE(ds.fieldByName(QStringLiteral("DATA_CAD"))->displayText(), QStringLiteral("05/03/2024"));
        Field *preco = ds.fieldByName(QStringLiteral("PRECO"));
        // The section before the semicolon formats positives and the one after formats negatives,
        // so -1234.5 shows as (1.234,500), with thousand dots and three decimals.
        preco->setDisplayFormat(QStringLiteral(",0.000;(,0.000)"));
        ds.edit();
        preco->setValue(-1234.5);
        QCOMPARE(preco->displayText(), QStringLiteral("(1.234,500)"));
        // asString ignores the display format: no thousand marks, a comma decimal and no trailing
        // zeros.
        QCOMPARE(preco->asString(), QStringLiteral("-1234,5"));
        // setAsString accepts thousand marks, and text that is not a number throws.
        preco->setAsString(QStringLiteral("1.234,5"));
        QCOMPARE(preco->asFloat(), 1234.5);
        QVERIFY_THROWS_EXCEPTION(TmError, preco->setAsString(QStringLiteral("abc")));
        ds.cancel();

        // required fields refuse a post; SetFlagField clears the mark
        ds.fieldByName(QStringLiteral("DESCRICAO"))->setRequired(true);
        ds.edit();
        ds.setValue(QStringLiteral("DESCRICAO"), QVariant());
        QVERIFY_THROWS_EXCEPTION(TmError, ds.post());
        SetFlagField(ds, {QStringLiteral("descricao")});
        QVERIFY(!ds.fieldByName(QStringLiteral("DESCRICAO"))->isRequired());
        ds.cancel();
    }

    // The dataset reads a statement on the driver's own connection: fields,
    // values, parameter meanings and errors are those of the Qt driver, in the
    // session's time zone whatever the program's.
    void readsWhatTheDriverReads_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("timeZone");
        // One row holds a value of each type, edge values among them such as NaN, infinities and
        // fractional seconds. A second row is null in every column but n, so each type is checked
        // both with a value and as null.
        const QString everyType = QStringLiteral(
            "SELECT * FROM (SELECT 1 AS n, true AS b, 7::int2 AS i2, -8::int4 AS i4, 9007199254740993::int8 AS i8, "
            "12345.67::numeric(14,2) AS num, 'NaN'::numeric AS nan, '-Infinity'::float8 AS inf, 0.1::float4 AS f4, "
            "1e-300::float8 AS tiny, DATE '2024-02-29' AS d, 'infinity'::date AS dinf, TIME '13:45:01.5' AS t, "
            "'10:00:00-03'::timetz AS ttz, TIMESTAMP '2024-03-10 02:30:00' AS ts, TIMESTAMP '2024-01-02 03:04:05.678901' AS tsf, "
            "TIMESTAMPTZ '2024-07-01 12:00:00+05:30' AS tstz, TIMESTAMP '2018-11-04 00:30:00' AS gap, '\\x00275c41'::bytea AS bin, 'ação ✓ \"x\"'::text AS txt, "
            "''::varchar(5) AS vazio, 'ab'::char(3) AS bp, 'x:y'::varchar(10) AS vc, '{\"a\": 1}'::json AS js, "
            "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'::uuid AS id, 26::oid AS o, interval '1 day 02:00' AS iv, "
            "pg_sleep(0) AS vd "
            "UNION ALL SELECT 2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
            "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL) t ORDER BY n");
        QTest::newRow("every type") << everyType << QVariantMap() << QString();
        // The same statement read under a zone whose offset is not a whole number of hours, so a
        // value read without the session's zone would show.
        QTest::newRow("every type, other zone") << everyType << QVariantMap() << QStringLiteral("Asia/Kathmandu");

        const QDateTime dt(QDate(2024, 3, 10), QTime(1, 30, 15, 250));
        // Parameters of many types, including typed nulls, an empty string and a text with a quote
        // and a backslash, are each cast in the statement, often to a type other than their own.
        // How the dataset binds each type therefore shows in the result.
        const QVariantMap values{
            {QStringLiteral("half"), 2.5},        {QStringLiteral("neg"), -2.5},
            {QStringLiteral("dec"), 1.25},        {QStringLiteral("tenth"), 0.1},
            {QStringLiteral("big"), 1e20},        {QStringLiteral("whole"), 7.0},
            {QStringLiteral("code"), qint64(42)}, {QStringLiteral("i"), 7},
            {QStringLiteral("yes"), true},        {QStringLiteral("dt"), dt},
            {QStringLiteral("day"), QDate(2024, 12, 31)}, {QStringLiteral("hour"), QTime(23, 59, 58)},
            {QStringLiteral("txt"), QStringLiteral("O'Brien \\ ação")}, {QStringLiteral("isodate"), QStringLiteral("2024-01-05")},
            {QStringLiteral("empty"), QString(QLatin1String(""))},
            {QStringLiteral("nnum"), QVariant(QMetaType(QMetaType::Double))},
            {QStringLiteral("ndt"), QVariant(QMetaType(QMetaType::QDateTime))},
            {QStringLiteral("ntxt"), QVariant(QMetaType(QMetaType::QString))}};
        // The quoted ':nome' at the end is text, not a parameter.
        const QString typed = QStringLiteral(
            "SELECT CAST(:half AS int4) AS a, CAST(:neg AS int8) AS b, CAST(:dec AS numeric) AS c, CAST(:tenth AS float8) AS d, "
            "CAST(:big AS numeric) AS e, CAST(:whole AS text) AS f, CAST(:dec AS varchar) AS g, CAST(:code AS numeric) AS h, "
            "CAST(:i AS text) AS i, CAST(:yes AS bool) AS j, CAST(:yes AS text) AS k, CAST(:dt AS timestamp) AS l, "
            "CAST(:dt AS timestamptz) AS m, CAST(:dt AS date) AS n, CAST(:dt AS time) AS o, CAST(:day AS date) AS p, "
            "CAST(:day AS timestamp) AS q, CAST(:hour AS time) AS r, CAST(:txt AS text) AS s, CAST(:isodate AS date) AS t, "
            "CAST(:empty AS varchar) AS u, CAST(:nnum AS int4) AS v, CAST(:ndt AS timestamp) AS w, CAST(:ntxt AS text) AS x, "
            "CAST(:half AS numeric) + :half AS y, :dt > TIMESTAMP '2024-03-09' AS z, ':nome' AS quoted");
        QTest::newRow("parameters") << typed << values << QString();
        // Zones west and east of UTC, the east one with an offset that is not a whole number of
        // hours.
        QTest::newRow("parameters, other zone") << typed << values << QStringLiteral("America/Sao_Paulo");
        QTest::newRow("parameters, zone east") << typed << values << QStringLiteral("Pacific/Chatham");

        // No item has a negative id, so the count is 0 and the division fails with no detail text.
        QTest::newRow("error without detail") << QStringLiteral("SELECT 1 / (SELECT count(*) FROM tst_ds.item WHERE id < 0) AS x")
                                              << QVariantMap() << QString();
        QTest::newRow("syntax error") << QStringLiteral("SELECT seq FROM tst_ds.produto WHERE seq = :SEQ ORDER")
                                      << QVariantMap{{QStringLiteral("SEQ"), 1.0}} << QString();
        QTest::newRow("unknown column") << QStringLiteral("SELECT nada FROM tst_ds.produto") << QVariantMap() << QString();
        QTest::newRow("bad value") << QStringLiteral("SELECT seq FROM tst_ds.produto WHERE data_cad > :D")
                                   << QVariantMap{{QStringLiteral("D"), QStringLiteral("ontem")}} << QString();
        // An UPDATE runs but returns no rows, and the dataset must come out of it as the driver
        // does.
        QTest::newRow("not a query") << QStringLiteral("UPDATE tst_ds.produto SET obs = obs WHERE seq = :s")
                                     << QVariantMap{{QStringLiteral("s"), 10.0}} << QString();
    }
    void readsWhatTheDriverReads()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantMap, params);
        QFETCH(QString, timeZone);
        // The session's zone is saved, and the scope guard puts it back even when a failed check
        // returns early.
        const QString zoneBefore = sqlValue(QStringLiteral("SELECT current_setting('TimeZone')")).toString();
        auto restore = qScopeGuard([&] {
            sqlValue(QStringLiteral("SELECT set_config('TimeZone', :tz, false)"), {{QStringLiteral("tz"), zoneBefore}});
        });
        if (!timeZone.isEmpty())
            sqlValue(QStringLiteral("SELECT set_config('TimeZone', :tz, false)"), {{QStringLiteral("tz"), timeZone}});

        // The expected read is taken before the observer is set, so only the dataset's statement
        // is counted.
        const DriverRead expected = driverRead(sql, params);
        QList<QVariantMap> seen;
        // The observer sees each statement the dataset sends, with its text and bound values.
        // Exactly one must go out, with its text unchanged.
        setStatementObserver([&](const QString &text, const QVariantMap &values) {
            QCOMPARE(text, sql);
            seen << values;
        });
        auto unobserve = qScopeGuard([] { setStatementObserver(nullptr); });
        DataSet ds;
        ds.setSql(sql);
        ds.setParamsFrom(params);
        QString error, code;
        // An error is caught so its message and native code can be compared with the driver's.
        // With an error there are no fields or rows to check.
        try {
            ds.open();
        } catch (const TmError &e) {
            error = e.message();
            code = e.code();
        }
        QCOMPARE(seen.size(), 1);
        QCOMPARE(error, expected.error);
        QCOMPARE(code, expected.code);
        if (!error.isEmpty())
            return;
        QCOMPARE(ds.fieldCount(), expected.names.size());
        for (int c = 0; c < ds.fieldCount(); ++c) {
            QCOMPARE(ds.field(c)->name(), expected.names[c]);
            // pgType must equal the driver's type id for the column.
            QCOMPARE(ds.field(c)->pgType(), expected.types[c]);
            QCOMPARE(ds.field(c)->size(), expected.sizes[c]);
        }
        QCOMPARE(ds.recordCount(), expected.rows.size());
        for (int r = 0; r < ds.recordCount(); ++r)
            for (int c = 0; c < ds.fieldCount(); ++c)
                QVERIFY2(identical(ds.rowValue(r, c), expected.rows[r][c]),
                         qPrintable(QStringLiteral("%1, row %2: %3 (%4) instead of %5 (%6)")
                                        .arg(expected.names[c]).arg(r)
                                        .arg(ds.rowValue(r, c).toString(), ds.rowValue(r, c).typeName())
                                        .arg(expected.rows[r][c].toString(), expected.rows[r][c].typeName())));
    }

    void statesWalksAndBookmarks()
    {
        DataSet ds;
        prepare(ds);
        QSignalSpy states(&ds, &DataSet::stateChanged);
        ds.open();
        QCOMPARE(ds.state(), DataSetState::Browse);
        QCOMPARE(ds.recordCount(), 5);
        // last sets eof at once, and the bookmark is taken on row 30.
        ds.last();
        QVERIFY(ds.eof());
        const auto mark = ds.bookmark();
        ds.first();
        QVERIFY(ds.bof());

        ds.insert(); // before the first row
        QCOMPARE(ds.state(), DataSetState::Insert);
        // recNo counts from 0, and the new row takes the first place.
        QCOMPARE(ds.recNo(), 0);
        QCOMPARE(ds.recordCount(), 6);
        ds.cancel();
        QCOMPARE(ds.recordCount(), 5);

        ds.events.afterInsert = [](DataSet &d) { d.setValue(QStringLiteral("DESCRICAO"), QStringLiteral("NOVO")); };
        // append adds at the end, index 5, and afterInsert fills in the default description.
        ds.append();
        QCOMPARE(ds.recNo(), 5);
        ds.setValue(QStringLiteral("SEQ"), 40);
        ds.next(); // moving posts the new row
        QCOMPARE(ds.state(), DataSetState::Browse);
        QCOMPARE(ds.updateStatus(), UpdateStatus::Inserted);
        QCOMPARE(ds.value(QStringLiteral("DESCRICAO")).toString(), QStringLiteral("NOVO"));

        // The bookmark still finds row 30 after a row was added before it; once that row is
        // removed the bookmark is invalid.
        QVERIFY(ds.gotoBookmark(mark));
        QCOMPARE(ds.value(QStringLiteral("SEQ")).toDouble(), 30.0);
        ds.remove();
        QVERIFY(!ds.bookmarkValid(mark));
        QVERIFY(!ds.gotoBookmark(mark));
        QCOMPARE(ds.recordCount(), 5);
        // Inserts, cancels, appends and posts each changed the state; only a lower bound is
        // checked.
        QVERIFY(states.count() >= 4);

        // a before-post check that aborts leaves the row in edit
        ds.events.beforePost = [](DataSet &) { throw SilentAbort(); };
        ds.first();
        ds.edit();
        ds.setValue(QStringLiteral("QUANTIDADE"), 9);
        // SilentAbort passes out of post and the row stays in Edit; cancel then brings back
        // quantity 3.
        QVERIFY_THROWS_EXCEPTION(SilentAbort, ds.post());
        QCOMPARE(ds.state(), DataSetState::Edit);
        ds.cancel();
        QCOMPARE(ds.value(QStringLiteral("QUANTIDADE")).toInt(), 3);

        // frozen views hear one reset afterwards, nothing during the walk
        QSignalSpy current(&ds, &DataSet::currentChanged);
        QSignalSpy resets(&ds, &DataSet::dataReset);
        {
            // While frozen, the walk emits no currentChanged; leaving the freezer emits a single
            // dataReset.
            ControlsFreezer freeze(&ds);
            ds.first();
            while (!ds.eof())
                ds.next();
            QCOMPARE(current.count(), 0);
        }
        QCOMPARE(resets.count(), 1);
    }

    void filters_data()
    {
        QTest::addColumn<Filter>("filter");
        QTest::addColumn<QVariantList>("expected");
        const QString seq = QStringLiteral("SEQ");
        // 99 matches no row and is simply ignored.
        QTest::newRow("in a set") << Filter::in(QStringLiteral("SEQ"), {10, 21, 99}) << QVariantList{10.0, 21.0};
        // The text 2 is compared as a number against the integer column.
        QTest::newRow("equals typed text") << Filter::eq(QStringLiteral("id_categoria"), QStringLiteral("2"))
                                           << QVariantList{20.0, 21.0};
        QTest::newRow("not in") << !Filter::in(seq, {10, 12, 20}) << QVariantList{21.0, 30.0};
        // A date value matches row 10, whose timestamp falls on that day at midnight.
        QTest::newRow("date equals") << Filter::eq(QStringLiteral("DATA_CAD"), QDate(2024, 3, 1)) << QVariantList{10.0};
        // preco > 20 keeps 12, 20 and 21. Each of their names contains an A, so like without a
        // case argument ignores case.
        QTest::newRow("comparison and like")
            << (Filter::gt(QStringLiteral("PRECO"), 20) && Filter::like(QStringLiteral("DESCRICAO"), QStringLiteral("%a%")))
            << QVariantList{12.0, 20.0, 21.0};
        // _ matches one character: 0010, 0020 and 0030, but not 0012 or 0021.
        QTest::newRow("like pattern") << Filter::like(QStringLiteral("CODIGO"), QStringLiteral("00_0")) << QVariantList{10.0, 20.0, 30.0};
        QTest::newRow("or, null") << (Filter::isNull(QStringLiteral("ID_CATEGORIA")) || Filter::le(seq, 10))
                                  << QVariantList{10.0, 30.0};
        // Row 21's null quantity fails even >= 0.
        QTest::newRow("null compares to nothing") << Filter::ge(QStringLiteral("QUANTIDADE"), 0)
                                                  << QVariantList{10.0, 12.0, 20.0, 30.0};
        // Text that is not a number, against SEQ, matches nothing and does not throw.
        QTest::newRow("text not a number matches nothing") << Filter::eq(seq, QStringLiteral("abc")) << QVariantList{};
        const QString desc = QStringLiteral("DESCRICAO");
        QTest::newRow("contains, case ignored") << Filter::like(desc, QStringLiteral("%CATEG%")) << QVariantList{30.0};
        // Case counts here: ALA is in SALAME and categ in Sem categoria, but picanha does not
        // match PICANHA.
        QTest::newRow("contains, case counts")
            << (Filter::like(desc, QStringLiteral("%ALA%"), Qt::CaseSensitive)
                || Filter::like(desc, QStringLiteral("%categ%"), Qt::CaseSensitive)
                || Filter::like(desc, QStringLiteral("%picanha%"), Qt::CaseSensitive))
            << QVariantList{12.0, 30.0};
        // %% matches any text, so every row with a description passes.
        QTest::newRow("contains nothing") << Filter::like(desc, QStringLiteral("%%")) << QVariantList{10.0, 12.0, 20.0, 21.0, 30.0};
        // text order by the whole comparison, not by a difference of exactly one
        QTest::newRow("text before") << Filter::lt(desc, QStringLiteral("P")) << QVariantList{21.0};
        // PRESUNTO comes after PICANHA at the second letter, R after I.
        QTest::newRow("text up to") << Filter::le(desc, QStringLiteral("PICANHA")) << QVariantList{20.0, 21.0};
        // Sem categoria is longer than S and so comes after it.
        QTest::newRow("text from") << Filter::ge(desc, QStringLiteral("S")) << QVariantList{12.0, 30.0};
        QTest::newRow("text after") << Filter::gt(desc, QStringLiteral("PRESUNTO")) << QVariantList{12.0, 30.0};
        // Patterns ignore case here: p% keeps PRESUNTO and PICANHA, and %tra keeps ALCATRA.
        QTest::newRow("prefix and suffix") << (Filter::like(desc, QStringLiteral("p%")) || Filter::like(desc, QStringLiteral("%tra")))
                                           << QVariantList{10.0, 20.0, 21.0};
    }
    void filters()
    {
        QFETCH(Filter, filter);
        QFETCH(QVariantList, expected);
        DataSet ds;
        prepare(ds);
        ds.setFilter(filter);
        ds.setFiltered(true);
        ds.open();
        // walks, counts and locate see the same rows
        QCOMPARE(column(ds, QStringLiteral("SEQ")), expected);
        QCOMPARE(ds.recordCount(), expected.size());
        QCOMPARE(ds.isEmpty(), expected.isEmpty());
        // locate finds exactly the rows the filter keeps and no hidden one.
        for (double s : {10.0, 12.0, 20.0, 21.0, 30.0})
            QCOMPARE(ds.locate(QStringLiteral("SEQ"), s), expected.contains(s));
        // remember, clear and restore
        const Filter saved = ds.filter();
        ds.setFiltered(false);
        QCOMPARE(ds.recordCount(), 5);
        ds.setFilter(saved);
        ds.setFiltered(true);
        QCOMPARE(ds.recordCount(), expected.size());
    }

    // Rows put in order as they are read: the database's own ORDER BY over the
    // same rows (texts in the C collation, nulls last, ties by position) is the
    // expected order.
    void readOrder_data()
    {
        QTest::addColumn<QString>("values");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("orderBy");
        // (position, kind, number, text, date)
        const QString mixed = QStringLiteral(
            "(1, 'N', 2.5, 'Beta', timestamp '2026-01-02 10:00'), (2, 'A', -1, 'alfa', NULL),"
            "(3, 'N', NULL, 'Ágata', timestamp '2026-01-02 09:59'), (4, 'B', 2.5, NULL, timestamp '2025-12-31 23:59:59'),"
            "(5, 'A', 0, '', timestamp '2026-01-02 10:00'), (6, 'N', 2.5, 'Beta', NULL),"
            "(7, 'B', -1, 'beta', timestamp '2026-01-02 10:00'), (8, 'A', 10, 'Zeta', timestamp '1999-06-01 00:00')");
        QTest::newRow("number") << mixed << QStringList{QStringLiteral("N")} << "n";
        QTest::newRow("text: case, accents, empty, null") << mixed << QStringList{QStringLiteral("T")}
                                                         << "t COLLATE \"C\"";
        // past the basic plane a code point ranks above U+E000..U+FFFF, where UTF-16 units would not
        QTest::newRow("text: beyond the basic plane")
            << QStringLiteral("(1, 'A', 1, U&'a\\+01F600', NULL::timestamp), (2, 'A', 1, U&'a\\FFFD', NULL),"
                              "(3, 'A', 1, U&'a\\E000b', NULL), (4, 'A', 1, 'a', NULL), (5, 'A', 1, U&'\\+010000', NULL)")
            << QStringList{QStringLiteral("T")} << "t COLLATE \"C\"";
        QTest::newRow("date-time") << mixed << QStringList{QStringLiteral("D")} << "d";
        QTest::newRow("kind, date, text, as the worklist")
            << mixed << QStringList{QStringLiteral("K"), QStringLiteral("D"), QStringLiteral("T")}
            << "k COLLATE \"C\", d, t COLLATE \"C\"";
        // enough rows that an unstable sort would move ties
        QStringList many;
        for (int i = 1; i <= 300; ++i)
            many << QStringLiteral("(%1, '%2', %3, 't%4', NULL::timestamp)").arg(i).arg(QChar(u'A' + (i * 7) % 3)).arg(i % 2).arg(i % 5);
        QTest::newRow("ties keep the statement's order")
            << many.join(u',') << QStringList{QStringLiteral("K"), QStringLiteral("N")} << "k COLLATE \"C\", n";
        // LIMIT 0 reads no rows, so the read order has nothing to sort.
        QTest::newRow("no rows") << QStringLiteral("(1, 'A', 1, 'a', NULL::timestamp)") + QStringLiteral(" LIMIT 0")
                                 << QStringList{QStringLiteral("T")} << "t";
    }
    void readOrder()
    {
        QFETCH(QString, values);
        QFETCH(QStringList, fields);
        QFETCH(QString, orderBy);
        const QString rows = QStringLiteral("SELECT * FROM (VALUES %1) v (pos, k, n, t, d)").arg(values);
        QVariantList expected;
        QSqlQuery q(Global_Library->DBXConnection());
        // The database orders the same rows by the fields, with pos last to settle ties. An
        // ascending PostgreSQL order puts nulls last.
        QVERIFY(q.exec(QStringLiteral("SELECT pos FROM (%1) r ORDER BY %2, pos").arg(rows, orderBy)));
        while (q.next())
            expected << q.value(0).toDouble();
        DataSet ds;
        // The statement itself orders by pos, so the read order must move rows by the fields while
        // ties stay in pos order.
        ds.setSql(rows + QStringLiteral(" ORDER BY pos"));
        ds.setReadOrder(fields);
        ds.open();
        QCOMPARE(column(ds, QStringLiteral("POS")), expected);
        // a filter shows the ordered rows it keeps; a refresh reads them in order again
        ds.setFilter(Filter::ne(QStringLiteral("POS"), 4));
        ds.setFiltered(true);
        // Positions come back as doubles, hence 4.0.
        expected.removeAll(4.0);
        QCOMPARE(column(ds, QStringLiteral("POS")), expected);
        ds.refresh();
        QCOMPARE(column(ds, QStringLiteral("POS")), expected);
    }

    // Rows of some keys read again in place of their old ones, in the read order;
    // values set as read leave nothing to write.
    void replaceRowsAndReadValues()
    {
        DataSet ds;
        // A null :so reads every row; a text array reads only the keys it lists.
        ds.setSql(QStringLiteral("SELECT seq, descricao, preco FROM tst_ds.produto"
                                 " WHERE CAST(:so AS numeric[]) IS NULL OR seq = ANY (CAST(:so AS numeric[]))"));
        ds.setReadOrder({QStringLiteral("DESCRICAO")});
        ds.setNull(QStringLiteral("so"), QMetaType::QString);
        ds.open();
        // setReadValue puts 1.5 into row 0, ALCATRA by description, as if it had been read, so
        // there is nothing to write.
        ds.setReadValue(0, ds.fieldByName(QStringLiteral("PRECO"))->index(), 1.5);
        QCOMPARE(ds.changeCount(), 0);
        QCOMPARE(ds.rowValue(0, ds.fieldByName(QStringLiteral("PRECO"))->index()).toDouble(), 1.5);
        // Meanwhile 30 becomes BACON, 20 becomes COSTELA, 12 is deleted and 21's price changes in
        // the table.
        TestDatabase::instance().exec(QStringLiteral(
            "UPDATE tst_ds.produto SET descricao = 'BACON' WHERE seq = 30;"
            "UPDATE tst_ds.produto SET descricao = 'COSTELA' WHERE seq = 20;"
            "DELETE FROM tst_ds.item; DELETE FROM tst_ds.produto WHERE seq = 12;"
            "UPDATE tst_ds.produto SET preco = 99 WHERE seq = 21"));
        ds.setText(QStringLiteral("so"), QStringLiteral("{12,20,30}"));
        // Rows 12, 20 and 30 are read again. 12 is gone from the table, so it leaves the dataset,
        // while 20 and 30 take their new names and move to their places by description.
        ds.replaceRows(QStringLiteral("SEQ"), {12, 20, 30});
        // 21 keeps the price it showed: it was not read again
        QCOMPARE(column(ds, QStringLiteral("DESCRICAO")),
                 QVariantList({QStringLiteral("ALCATRA"), QStringLiteral("BACON"), QStringLiteral("COSTELA"),
                               QStringLiteral("PRESUNTO")}));
        // 21 keeps 1.5, 30 has 0, 20 has 89.9 and 10 has 12.5.
        QCOMPARE(column(ds, QStringLiteral("PRECO")), QVariantList({1.5, 0.0, 89.9, 12.5}));
        ds.first();
        ds.edit();
        ds.setValue(QStringLiteral("PRECO"), 2);
        ds.post();
        // With a posted change pending, replaceRows refuses.
        QVERIFY_THROWS_EXCEPTION(TmError, ds.replaceRows(QStringLiteral("SEQ"), {10}));
    }

    void readOrderOfAMissingField()
    {
        DataSet ds(QStringLiteral("CDS_Teste"), nullptr);
        ds.setSql(QStringLiteral("SELECT 1 AS a"));
        ds.setReadOrder({QStringLiteral("B")});
        try {
            ds.open();
            QFAIL("opened");
        } catch (const TmError &e) {
            // The message starts with the dataset's name.
            QCOMPARE(e.message(), QStringLiteral("CDS_Teste: campo 'B' não encontrado"));
        }
        // A failed open leaves the dataset closed.
        QVERIFY(!ds.isActive());
        ds.setReadOrder({QStringLiteral("A")});
        ds.open();
        QCOMPARE(ds.recordCount(), 1);
        // named after the open: the refresh refuses before reading, and the rows stay
        ds.setReadOrder({QStringLiteral("C")});
        QVERIFY_THROWS_EXCEPTION(TmError, ds.refresh());
        QVERIFY(ds.isActive());
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.value(QStringLiteral("A")).toInt(), 1);
    }

    void filterFollowsPostedValues()
    {
        DataSet ds;
        prepare(ds);
        ds.setFilter(Filter::eq(QStringLiteral("ID_CATEGORIA"), 1));
        ds.setFiltered(true);
        ds.open();
        QCOMPARE(ds.recordCount(), 2);
        ds.edit();
        // Row 10 moves to category 2 and drops out of the filter once posted.
        ds.setValue(QStringLiteral("ID_CATEGORIA"), 2);
        ds.post();
        QCOMPARE(ds.recordCount(), 1);
        // A filter on an unknown field throws.
        QVERIFY_THROWS_EXCEPTION(TmError, ds.setFilter(Filter::eq(QStringLiteral("NAO_EXISTE"), 1)));
        QCOMPARE(ds.recordCount(), 1); // the old filter stays
    }

    void filterKeepsCurrentRowAndFollowsEdits()
    {
        DataSet ds;
        prepare(ds);
        ds.open();
        ds.setFilter(Filter::eq(QStringLiteral("ID_CATEGORIA"), 2));
        ds.setFiltered(true);
        QCOMPARE(column(ds, QStringLiteral("SEQ")), (QVariantList{20.0, 21.0}));
        QVERIFY(ds.locate(QStringLiteral("SEQ"), 21));
        QSignalSpy resets(&ds, &DataSet::dataReset);
        QSignalSpy filtered(&ds, &DataSet::rowsFiltered);
        // Row 21 still passes, so recNo stays 1.
        ds.setFilter(Filter::in(QStringLiteral("ID_CATEGORIA"), {2, 3}));
        QCOMPARE(ds.recNo(), 1); // still visible: stays current
        QCOMPARE(ds.value(QStringLiteral("SEQ")).toDouble(), 21.0);
        ds.setFilter(Filter::eq(QStringLiteral("ID_CATEGORIA"), 1));
        QCOMPARE(ds.value(QStringLiteral("SEQ")).toDouble(), 10.0); // gone: the first row
        {
            ControlsFreezer freeze(&ds);
            ds.setFiltered(false);
            ds.setFilter(Filter::isNull(QStringLiteral("ID_CATEGORIA")));
            ds.setFiltered(true);
        }
        QCOMPARE(ds.recordCount(), 1);
        // Two filter changes before the freezer, plus one for the three changes made while frozen.
        QCOMPARE(filtered.count(), 3); // the frozen ones heard once
        QCOMPARE(resets.count(), 0);

        // a value changed after a filter ran counts the next time
        ds.setFiltered(false);
        QVERIFY(ds.locate(QStringLiteral("SEQ"), 30));
        ds.edit();
        ds.setValue(QStringLiteral("ID_CATEGORIA"), 1);
        ds.setValue(QStringLiteral("DESCRICAO"), QStringLiteral("Salsicha"));
        ds.post();
        // The new values count: 30 is now Salsicha in category 1, and %sal% ignores case, so
        // SALAME matches too.
        ds.setFilter(Filter::eq(QStringLiteral("ID_CATEGORIA"), 1)
                     && Filter::like(QStringLiteral("DESCRICAO"), QStringLiteral("%sal%")));
        ds.setFiltered(true);
        QCOMPARE(column(ds, QStringLiteral("SEQ")), (QVariantList{12.0, 30.0}));
        // cancelUpdates puts row 30 back as it was read, and the filter drops it.
        ds.cancelUpdates();
        QCOMPARE(column(ds, QStringLiteral("SEQ")), (QVariantList{12.0}));
    }

    void locate_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("options");
        QTest::addColumn<double>("found"); // SEQ of the row found, 0 when none
        // Text and integer values are converted to the float field's type before comparing.
        QTest::newRow("typed text against a number") << "SEQ" << QVariant(QStringLiteral("21")) << 0 << 21.0;
        QTest::newRow("integer against a float") << "SEQ" << QVariant(12) << 0 << 12.0;
        QTest::newRow("not a number") << "SEQ" << QVariant(QStringLiteral("2x")) << 0 << 0.0;
        QTest::newRow("text, exact case") << "DESCRICAO" << QVariant(QStringLiteral("salame")) << 0 << 0.0;
        QTest::newRow("text, any case") << "DESCRICAO" << QVariant(QStringLiteral("salame"))
                                        << int(DataSet::CaseInsensitive) << 12.0;
        // PartialKey matches a prefix: pi finds PICANHA but not PRESUNTO.
        QTest::newRow("partial") << "DESCRICAO" << QVariant(QStringLiteral("pi")) << int(DataSet::CaseInsensitive | DataSet::PartialKey)
                                 << 20.0;
        // A null value finds the row whose quantity is null.
        QTest::newRow("null") << "QUANTIDADE" << QVariant() << 0 << 21.0;
        // Text in the display form of a date finds row 21.
        QTest::newRow("date") << "DATA_CAD" << QVariant(QStringLiteral("05/03/2024")) << 0 << 21.0;
    }
    void locate()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(int, options);
        QFETCH(double, found);
        DataSet ds;
        prepare(ds);
        ds.open();
        // Starting at the last row shows that a failed locate leaves row 30 current.
        ds.last();
        const bool ok = ds.locate(field, value, DataSet::LocateOptions(options));
        QCOMPARE(ok, found != 0);
        QCOMPARE(ds.value(QStringLiteral("SEQ")).toDouble(), found != 0 ? found : 30.0); // not found: stays
    }

    void locateSeveralFields()
    {
        DataSet ds;
        prepare(ds);
        ds.open();
        // Every pair must match, and a null value matches only null, so 21 is found.
        QVERIFY(ds.locate({{QStringLiteral("ID_CATEGORIA"), 2}, {QStringLiteral("QUANTIDADE"), QVariant()}}));
        QCOMPARE(ds.value(QStringLiteral("SEQ")).toDouble(), 21.0);
        // No row has category 1 together with quantity 7.
        QVERIFY(!ds.locate({{QStringLiteral("ID_CATEGORIA"), 1}, {QStringLiteral("QUANTIDADE"), 7}}));
    }

    void changeLog()
    {
        DataSet ds;
        prepare(ds);
        ds.open();
        ds.locate(QStringLiteral("SEQ"), 12);
        ds.edit();
        ds.setValue(QStringLiteral("PRECO"), 31);
        // changedInEdit marks only the fields set in the current edit.
        QVERIFY(ds.fieldByName(QStringLiteral("PRECO"))->changedInEdit());
        QVERIFY(!ds.fieldByName(QStringLiteral("DESCRICAO"))->changedInEdit());
        ds.post();
        ds.edit();
        ds.setValue(QStringLiteral("PRECO"), 32);
        ds.post();
        // Two edits of one row make one change, whose old value is the value as read, 30.25, not
        // 31.
        QCOMPARE(ds.fieldByName(QStringLiteral("PRECO"))->oldValue().toDouble(), 30.25);
        QCOMPARE(ds.updateStatus(), UpdateStatus::Modified);
        ds.first();
        ds.remove();
        ds.append();
        ds.setValue(QStringLiteral("SEQ"), 50);
        ds.post();
        // Row 12's change, row 10's delete and row 50's insert.
        QCOMPARE(ds.changeCount(), 3);

        ds.locate(QStringLiteral("SEQ"), 12);
        // revertRecord undoes only the change of the current row.
        ds.revertRecord();
        QCOMPARE(ds.value(QStringLiteral("PRECO")).toDouble(), 30.25);
        QCOMPARE(ds.changeCount(), 2);
        ds.cancelUpdates();
        QCOMPARE(ds.changeCount(), 0);
        // cancelUpdates undoes everything: the deleted row returns and the appended one goes, back
        // in key order.
        QCOMPARE(column(ds, QStringLiteral("SEQ")), (QVariantList{10.0, 12.0, 20.0, 21.0, 30.0}));
    }

    // Many rows read at once, and edited, reverted, written and read again,
    // hold the values the driver reads: texts empty and null, prices to the
    // fourth decimal, times across a daylight-saving change.
    void largeReadEditsAndReadsAgain()
    {
        // 20000 rows, seq 1001 to 21000. Every seventh quantity is null; OBS is null, empty or
        // text by g mod 3; every fourth category is null; timestamps are seven minutes apart.
        TestDatabase::instance().exec(QStringLiteral(R"(
            INSERT INTO tst_ds.produto
            SELECT 1000 + g, lpad((g % 37)::text, 4, '0'), 'PRODUTO ' || g, g * 0.0001 + (g % 500),
                   CASE WHEN g % 7 = 0 THEN NULL ELSE g % 11 END,
                   timestamp '2018-11-03 22:00' + g * interval '7 minutes',
                   CASE g % 3 WHEN 0 THEN NULL WHEN 1 THEN '' ELSE 'obs ' || (g % 5) END,
                   CASE WHEN g % 4 = 0 THEN NULL ELSE 1 + g % 2 END
            FROM generate_series(1, 20000) g;
        )"));
        const auto sameAsDriver = [](DataSet &ds) {
            const DriverRead expected = driverRead(QString::fromLatin1(kProdutos), {});
            QCOMPARE(ds.recordCount(), expected.rows.size());
            for (int r = 0; r < ds.recordCount(); ++r)
                for (int c = 0; c < ds.fieldCount(); ++c)
                    QVERIFY2(identical(ds.rowValue(r, c), expected.rows[r][c]),
                             qPrintable(QStringLiteral("%1, row %2: %3 instead of %4")
                                            .arg(expected.names[c]).arg(r)
                                            .arg(ds.rowValue(r, c).toString(), expected.rows[r][c].toString())));
        };
        DataSet ds;
        prepare(ds);
        ds.open();
        sameAsDriver(ds);
        // A QVERIFY2 inside the lambda returns only from the lambda, so a failure is checked here
        // before going on.
        if (QTest::currentTestFailed())
            return;

        QVERIFY(ds.locate(QStringLiteral("SEQ"), 11000));
        ds.edit();
        ds.setValue(QStringLiteral("OBS"), QString());
        ds.setValue(QStringLiteral("PRECO"), 1.2345);
        ds.post();
        ds.insert();
        ds.setValue(QStringLiteral("SEQ"), 500);
        ds.post();
        QVERIFY(ds.locate(QStringLiteral("SEQ"), 15000));
        ds.remove();
        QCOMPARE(ds.changeCount(), 3);
        // cancelUpdates must bring back exactly the values as read: row 11000's old values, no row
        // 500, and row 15000 again.
        ds.cancelUpdates();
        QCOMPARE(ds.changeCount(), 0);
        sameAsDriver(ds);
        if (QTest::currentTestFailed())
            return;

        QVERIFY(ds.locate(QStringLiteral("SEQ"), 11000));
        ds.edit();
        ds.setValue(QStringLiteral("OBS"), QStringLiteral("nova"));
        ds.post();
        ds.append();
        ds.setValue(QStringLiteral("SEQ"), 99999);
        ds.post();
        QVERIFY(ds.locate(QStringLiteral("SEQ"), 15000));
        ds.remove();
        // All three changes are written with no refusal.
        QCOMPARE(ds.applyUpdates(), 0);
        ds.refresh();
        // Removing 15000 made 15001 current, and the refresh keeps that row current.
        QCOMPARE(ds.value(QStringLiteral("SEQ")).toDouble(), 15001.0);
        // The fresh read must again match the driver, now with 99999 and without 15000.
        sameAsDriver(ds);
        QVERIFY(ds.locate(QStringLiteral("SEQ"), 11000));
        QCOMPARE(ds.value(QStringLiteral("OBS")).toString(), QStringLiteral("nova"));
    }

    void updateWritesOnlyChangedColumnsByKey()
    {
        DataSet ds;
        prepare(ds);
        ds.open();
        ds.locate(QStringLiteral("SEQ"), 20);
        // another session changes a column this dataset does not touch
        TestDatabase::instance().exec(QStringLiteral("UPDATE tst_ds.produto SET quantidade = 99 WHERE seq = 20"));
        ds.edit();
        ds.setValue(QStringLiteral("PRECO"), 95.5);
        // DESC_CATEGORIA is left out of writes, so the category table is never touched.
        ds.setValue(QStringLiteral("DESC_CATEGORIA"), QStringLiteral("ignorado"));
        ds.post();
        QCOMPARE(ds.applyUpdates(), 0);
        QCOMPARE(ds.changeCount(), 0);
        QCOMPARE(adminValue(QStringLiteral("SELECT preco FROM tst_ds.produto WHERE seq = 20")).toDouble(), 95.5);
        // Only preco was written, by key, so the other session's 99 survives.
        QCOMPARE(adminValue(QStringLiteral("SELECT quantidade FROM tst_ds.produto WHERE seq = 20")).toInt(), 99);
        QCOMPARE(adminValue(QStringLiteral("SELECT descricao FROM tst_ds.categoria WHERE id = 2")).toString(), QStringLiteral("Carnes"));
    }

    void insertSkipsExcludedAndEmptyColumns()
    {
        DataSet ds;
        prepare(ds);
        // Each post and delete is written at once.
        ds.events.afterPost = [](DataSet &d) { d.applyUpdates(); };
        ds.events.afterDelete = ds.events.afterPost;
        ds.open();
        ds.append();
        ds.setValue(QStringLiteral("SEQ"), 60);
        ds.setValue(QStringLiteral("DESCRICAO"), QStringLiteral("NOVO"));
        ds.setValue(QStringLiteral("CODIGO"), QString()); // empty text is NULL
        ds.setValue(QStringLiteral("DESC_CATEGORIA"), QStringLiteral("não é coluna da tabela"));
        ds.post();
        // Nothing is pending after the post, so the insert was written.
        QCOMPARE(ds.changeCount(), 0);
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM tst_ds.produto WHERE seq = 60 AND codigo IS NULL")).toInt(), 1);
        // empty text replaces a value with NULL
        ds.locate(QStringLiteral("SEQ"), 10);
        ds.edit();
        ds.fieldByName(QStringLiteral("CODIGO"))->setAsString(QString());
        ds.post();
        QVERIFY(adminValue(QStringLiteral("SELECT codigo FROM tst_ds.produto WHERE seq = 10")).isNull());
        // No item refers to row 10, so its delete succeeds at once.
        ds.remove();
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM tst_ds.produto WHERE seq = 10")).toInt(), 0);
    }

    void failureWithoutHandlerIsReportedAndKept_data()
    {
        QTest::addColumn<QString>("prepareSql"); // makes the write fail
        QTest::addColumn<QString>("message");
        // A vanished row makes the update match no row, reported with the dataset's own message;
        // otherwise the check on preco refuses -1.
        QTest::newRow("row gone") << "DELETE FROM tst_ds.produto WHERE seq = 12"
                                  << "Registro não encontrado ou alterado por outro usuário";
        QTest::newRow("constraint") << "SELECT 1" << "new row for relation \"produto\" violates check constraint \"produto_preco_check\"";
    }
    void failureWithoutHandlerIsReportedAndKept()
    {
        QFETCH(QString, prepareSql);
        QFETCH(QString, message);
        DataSet ds;
        prepare(ds);
        ds.events.afterPost = [](DataSet &d) { d.applyUpdates(); };
        ds.open();
        TestDatabase::instance().exec(prepareSql);
        DialogScript script;
        script.expect(Dialogs::Kind::Error, message);
        ds.locate(QStringLiteral("SEQ"), 12);
        // With no reconcile handler the refusal is raised as an error; guarded shows it in the
        // error dialog and returns false.
        QVERIFY(!Dialogs::guarded([&] {
            ds.edit();
            ds.setValue(QStringLiteral("PRECO"), -1);
            ds.post();
        }));
        VERIFY_SCRIPT(script);
        // The refused change stays pending, with -1 still shown locally.
        QCOMPARE(ds.changeCount(), 1);
        QCOMPARE(ds.value(QStringLiteral("PRECO")).toDouble(), -1.0);
    }

    void missingKeyOrTableIsRefused()
    {
        DataSet ds;
        ds.setSql(QString::fromLatin1(kProdutos));
        ds.open();
        ds.edit();
        ds.setValue(QStringLiteral("PRECO"), 1);
        ds.post();
        QVERIFY_THROWS_EXCEPTION(TmError, ds.applyUpdates()); // no table
        // A table name that carries a second statement is refused.
        ds.setUpdateTable(QStringLiteral("tst_ds.produto; DROP TABLE x"));
        QVERIFY_THROWS_EXCEPTION(TmError, ds.applyUpdates());
        ds.setUpdateTable(QStringLiteral("tst_ds.produto"));
        QVERIFY_THROWS_EXCEPTION(TmError, ds.applyUpdates()); // no key
        // Each refusal leaves the change pending.
        QCOMPARE(ds.changeCount(), 1);
    }

    void reconcileActions_data()
    {
        QTest::addColumn<ReconcileAction>("action");
        QTest::addColumn<int>("pending");        // changes left after the apply
        QTest::addColumn<double>("localPreco");  // row 12 afterwards
        QTest::addColumn<QString>("localDescricao");
        QTest::addColumn<double>("otherRowInDb"); // preco of row 20 in the database
        // Skip leaves 12's change pending and goes on, so row 20 is written.
        QTest::newRow("skip") << ReconcileAction::Skip << 1 << -1.0 << "SALAME" << 1.0;
        // Abort stops at 12's refusal, which comes before 20, so both changes stay pending and 20
        // keeps 89.9 in the table.
        QTest::newRow("abort") << ReconcileAction::Abort << 2 << -1.0 << "SALAME" << 89.9;
        // Cancel drops 12's change and restores the value as read, without reading the new
        // description.
        QTest::newRow("cancel") << ReconcileAction::Cancel << 0 << 30.25 << "SALAME" << 1.0;
        // Refresh drops 12's change and reads the row again, bringing in the other session's
        // description.
        QTest::newRow("refresh") << ReconcileAction::Refresh << 0 << 30.25 << "SALAME ITALIANO" << 1.0;
        // Merge keeps -1 pending but takes the current description from the table.
        QTest::newRow("merge") << ReconcileAction::Merge << 1 << -1.0 << "SALAME ITALIANO" << 1.0;
        // Correct keeps the change pending with 7 in place of -1.
        QTest::newRow("correct") << ReconcileAction::Correct << 1 << 7.0 << "SALAME" << 1.0;
    }
    void reconcileActions()
    {
        QFETCH(ReconcileAction, action);
        QFETCH(int, pending);
        QFETCH(double, localPreco);
        QFETCH(QString, localDescricao);
        QFETCH(double, otherRowInDb);
        DataSet ds(QStringLiteral("CDS_Produto"), nullptr);
        prepare(ds);
        ReconcileError seen;
        UpdateKind seenKind = UpdateKind::Insert;
        int calls = 0;
        // The handler records what it was given; for Correct it also puts 7 into corrections,
        // keyed by PRECO's field index.
        ds.events.reconcileError = [&](DataSet &d, UpdateKind kind, ReconcileError &e) {
            ++calls;
            seen = e;
            seenKind = kind;
            if (action == ReconcileAction::Correct)
                e.corrections.insert(d.fieldByName(QStringLiteral("PRECO"))->index(), 7);
            return action;
        };
        ds.open();
        // Another session changes the description, so row 12 has a conflict.
        TestDatabase::instance().exec(QStringLiteral("UPDATE tst_ds.produto SET descricao = 'SALAME ITALIANO' WHERE seq = 12"));
        ds.locate(QStringLiteral("SEQ"), 12);
        ds.edit();
        ds.setValue(QStringLiteral("PRECO"), -1); // refused by the check
        ds.post();
        ds.locate(QStringLiteral("SEQ"), 20);
        ds.edit();
        ds.setValue(QStringLiteral("PRECO"), 1);
        ds.post();

        // One refusal, row 12; row 20 is written unless the action aborts.
        QCOMPARE(ds.applyUpdates(), 1);
        QCOMPARE(calls, 1);
        QCOMPARE(seenKind, UpdateKind::Modify);
        QVERIFY(seen.message.contains(QStringLiteral("produto_preco_check")));
        const int preco = ds.fieldByName(QStringLiteral("PRECO"))->index();
        const int descricao = ds.fieldByName(QStringLiteral("DESCRICAO"))->index();
        QCOMPARE(seen.newValues[preco]->toDouble(), -1.0);
        QVERIFY(!seen.newValues[descricao]); // unchanged fields have no new value
        QCOMPARE(seen.oldValues[preco]->toDouble(), 30.25);
        // curValues hold only fields whose value in the table differs from the original: the
        // description, not the price.
        QCOMPARE(seen.curValues[descricao]->toString(), QStringLiteral("SALAME ITALIANO"));
        QVERIFY(!seen.curValues[preco]);

        QCOMPARE(ds.changeCount(), pending);
        QVERIFY(ds.locate(QStringLiteral("SEQ"), 12));
        QCOMPARE(ds.value(QStringLiteral("PRECO")).toDouble(), localPreco);
        QCOMPARE(ds.value(QStringLiteral("DESCRICAO")).toString(), localDescricao);
        QCOMPARE(adminValue(QStringLiteral("SELECT preco FROM tst_ds.produto WHERE seq = 20")).toDouble(), otherRowInDb);

        if (action == ReconcileAction::Correct) { // the corrected value goes on the next apply
            ds.events.reconcileError = nullptr;
            QCOMPARE(ds.applyUpdates(), 0);
            QCOMPARE(adminValue(QStringLiteral("SELECT preco FROM tst_ds.produto WHERE seq = 12")).toDouble(), 7.0);
            // Only the changed price is written, so the other session's description stays.
            QCOMPARE(adminValue(QStringLiteral("SELECT descricao FROM tst_ds.produto WHERE seq = 12")).toString(),
                     QStringLiteral("SALAME ITALIANO"));
        }
    }

    // A refused new row that the handler cancels, or refreshes while the table
    // has no such row, leaves the dataset; the current row moves to a kept one.
    void refusedInsertIsDropped_data()
    {
        QTest::addColumn<ReconcileAction>("action");
        QTest::newRow("cancel") << ReconcileAction::Cancel;
        QTest::newRow("refresh") << ReconcileAction::Refresh;
    }
    void refusedInsertIsDropped()
    {
        QFETCH(ReconcileAction, action);
        DataSet ds;
        prepare(ds);
        UpdateKind seen = UpdateKind::Modify;
        ds.events.reconcileError = [&](DataSet &, UpdateKind kind, ReconcileError &) {
            seen = kind;
            return action;
        };
        ds.open();
        ds.append();
        ds.setValue(QStringLiteral("SEQ"), 60);
        ds.setValue(QStringLiteral("PRECO"), -1); // refused by the check
        ds.post();
        // Five rows as read plus the new one.
        QCOMPARE(ds.recordCount(), 6);
        QCOMPARE(ds.applyUpdates(), 1);
        QCOMPARE(seen, UpdateKind::Insert);
        QCOMPARE(ds.changeCount(), 0);
        QCOMPARE(ds.recordCount(), 5);
        // The new row was last, so the current row moves to the last kept one, 30 at index 4.
        QCOMPARE(ds.recNo(), 4);
        QCOMPARE(ds.value(QStringLiteral("SEQ")).toDouble(), 30.0);
        QCOMPARE(column(ds, QStringLiteral("SEQ")), (QVariantList{10.0, 12.0, 20.0, 21.0, 30.0}));
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM tst_ds.produto WHERE seq = 60")).toInt(), 0);
    }

    void failedRowsInsideTransactionKeepTheOthers()
    {
        DataSet ds;
        prepare(ds);
        ds.events.reconcileError = [](DataSet &, UpdateKind, ReconcileError &) { return ReconcileAction::Skip; };
        ds.open();
        ds.locate(QStringLiteral("SEQ"), 20);
        ds.remove(); // refused: an item refers to it
        ds.locate(QStringLiteral("SEQ"), 10);
        ds.remove();
        QSqlDatabase db = Global_Library->DBXConnection();
        // An outer transaction on the dataset's connection. The refused delete must not keep the
        // other delete from being committed.
        QVERIFY(db.transaction());
        QCOMPARE(ds.applyUpdates(), 1);
        QVERIFY(db.commit());
        QCOMPARE(adminValue(QStringLiteral("SELECT string_agg(seq::text, ',' ORDER BY seq) FROM tst_ds.produto")).toString(),
                 QStringLiteral("12,20,21,30"));
        // Only the skipped delete of row 20 remains pending.
        QCOMPARE(ds.changeCount(), 1);
    }
};

TM_TEST_MAIN(TestDataSet)
#include "tst_dataset.moc"
