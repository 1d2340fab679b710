/*
 * Thin helpers on the main connection. Each one runs a single statement through execSql and turns
 * the first column of the first row into a plain value. Named statements such as
 * "frame/retorna_empresa" come from sqlStatement. BuscaValor, BuscaConfigVanto and
 * InsereClausulaIn build their SQL text from their arguments and bind only the key or the data.
 * ProximoSequencial rewords some database errors; SubstituiTexto and LocalizaLinha do not touch
 * the database.
 */
#include "frame/helpers.h"
#include "frame/errors.h"
#include "frame/session.h"
#include "frame/sqlres.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>
// When a global library object is set, its user answer is returned and no query runs; otherwise
// the first column of the named statement is returned, or an empty string when there is no row.
QString RetornaUsuario()
{
    if (Global_Library)
        return Global_Library->usuario();
    QSqlQuery q = execSql(sqlStatement(QStringLiteral("frame/retorna_usuario")));
    return q.next() ? q.value(0).toString() : QString();
}

QVariant BuscaValor(const QString &table, const QString &column, const QString &keyColumn,
                    const QVariant &keyValue, const QString &condition)
{
    // Only the key value is bound, as :1. The table, column, keyColumn and condition are pasted
    // into the text as given. The parentheses around the condition stop an OR inside it from
    // widening the key match.
    QString sql = QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table
                  + QStringLiteral(" WHERE ") + keyColumn + QStringLiteral(" = :1");
    if (!condition.isEmpty())
        sql += QStringLiteral("\nAND (") + condition + QLatin1Char(')');
    QSqlQuery q = execSql(sql, {{QStringLiteral("1"), keyValue}});
    if (!q.next())
        return QVariant();
    const QVariant v = q.value(0);
    if (v.isNull())
        return QVariant();
    // Doubles become text with ten fixed decimals, then trailing zeros are trimmed. 12.5 gives
    // "12.5000000000", then "12.5"; 3.0 gives "3.0000000000", then "3.", then "3". A value below
    // 1e-10 comes out as "0".
    if (v.typeId() == QMetaType::Double) {
        // the number's text as the session writes it (no exponent, no trailing zeros)
        QString s = QString::number(v.toDouble(), 'f', 10);
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
        return s;
    }
    // Every other non-null type goes through toString, so this function returns either text or
    // Null.
    return v.toString();
}

QVariant BuscaConfigVanto(const QString &column)
{
    // Reads whatever first row the table returns. The field's type id goes to datasetValue along
    // with the value, so the caller's result follows the column type.
    QSqlQuery q = execSql(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM VANTO.CONFIG_VANTO LIMIT 1"));
    if (!q.next())
        return QVariant();
    return datasetValue(q.value(0), q.record().field(0).typeID());
}

QVariant RetornaEmpresa()
{
    QSqlQuery q = execSql(sqlStatement(QStringLiteral("frame/retorna_empresa")));
    if (!q.next())
        return QVariant();
    const double v = q.value(0).toDouble();
    // Whole numbers come back as qint64 (42.0 gives 42) and fractional ones as double; a missing
    // row gives Null.
    if (v == double(qint64(v)))
        return QVariant::fromValue<qint64>(qint64(v));
    return v;
}

double ProximoSequencial(const QString &sequence)
{
    // The trimmed name is the one that is bound and the one that appears in the error messages.
    const QString name = sequence.trimmed();
    try {
        QSqlQuery q = execSql(sqlStatement(QStringLiteral("frame/proximo_sequencial")),
                              {{QStringLiteral("sequencia"), name}});
        if (!q.next())
            throw TmError(QStringLiteral("Sequence ") + name + QStringLiteral(" não existe!"));
        return q.value(0).toDouble();
    } catch (const TmError &e) {
        // undefined table / undefined schema / bad name: the sequence does not exist
        static const QStringList missing = {QStringLiteral("42P01"), QStringLiteral("3F000"),
                                            QStringLiteral("42602"), QStringLiteral("42601")};
        // Only these four SQLSTATEs are reworded into the sequence message, and the code is kept.
        // Any TmError whose code is not in the list leaves unchanged through the bare throw.
        if (missing.contains(e.code()))
            throw TmError(QStringLiteral("Sequence ") + name + QStringLiteral(" não existe!"), e.code());
        throw;
    }
}

QDateTime DataHoraServidor()
{
    QSqlQuery q = execSql(sqlStatement(QStringLiteral("frame/data_hora_servidor")));
    // A missing row raises an error instead of returning an invalid date time.
    if (!q.next())
        throw TmError(QStringLiteral("Data/hora do servidor indisponível"));
    return q.value(0).toDateTime();
}

void LimpaClausulaIn(int chave)
{
    execSql(sqlStatement(QStringLiteral("frame/limpa_clausula_in")), {{QStringLiteral("Chave"), chave}});
}

void InsereClausulaIn(int chave, const QVariant &value)
{
    QString column;
    QVariant bound = value;
    if (!value.isNull()) {
        // The value's type picks the column that receives it. Integers and floating types go to
        // NUMERO, dates and date times go to DATA, and strings, byte arrays and chars go to
        // CARACTER. The column text carries the closing parenthesis of the column list, so the
        // statement reads "( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )".
        switch (value.typeId()) {
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Float:
        case QMetaType::Double:
        case QMetaType::UChar:
        case QMetaType::SChar:
            column = QStringLiteral("NUMERO ) ");
            break;
        case QMetaType::QDate:
            column = QStringLiteral("DATA )");
            // A plain date is widened to midnight of that day before binding.
            bound = QDateTime(value.toDate(), QTime(0, 0));
            break;
        case QMetaType::QDateTime:
            column = QStringLiteral("DATA )");
            break;
        case QMetaType::QString:
        case QMetaType::QByteArray:
        case QMetaType::QChar:
            column = QStringLiteral("CARACTER ) ");
            bound = value.toString();
            break;
        default:
            break;
        }
    }
    // Null values and unlisted types, such as bool, leave column empty and are refused before any
    // SQL runs.
    if (column.isEmpty())
        throw TmError(QStringLiteral("Tipo de dado inválido!"));
    execSql(QStringLiteral("INSERT INTO VANTO.CLAUSULA_IN ( CHAVE , ") + column
                + QStringLiteral("VALUES ( :CHAVE , :DADOS )"),
            {{QStringLiteral("CHAVE"), chave}, {QStringLiteral("DADOS"), bound}});
}

void InsereClausulaInNumeros(int chave, const QList<double> &values)
{
    // An empty list sends nothing. Otherwise every number travels in one bound array literal, such
    // as {1,2.5,3}.
    if (values.isEmpty())
        return;
    QStringList items;
    items.reserve(values.size());
    for (double v : values)
        items << QString::number(v, 'g', 17);
    execSql(sqlStatement(QStringLiteral("frame/insere_clausula_in_numeros")),
            {{QStringLiteral("CHAVE"), chave},
             {QStringLiteral("DADOS"), QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}')}});
}

int EntidadeAtiva(double idEntidade)
{
    QSqlQuery q = execSql(sqlStatement(QStringLiteral("frame/entidade_ativa")),
                          {{QStringLiteral("id_entidade"), idEntidade}});
    // Returns zero when the statement yields no row.
    return q.next() ? q.value(0).toInt() : 0;
}


QString SubstituiTexto(const QString &text, const QString &search, const QString &replacement)
{
    // An empty search string returns the text unchanged. Otherwise every case-sensitive occurrence
    // is replaced.
    if (search.isEmpty())
        return text;
    QString out = text;
    return out.replace(search, replacement);
}

int LocalizaLinha(const QStringList &lines, const QString &text, int first, int last)
{
    // A negative bound, or last before first, means the whole list is searched, and last is then
    // capped at the final index. With 5 lines, first 2 and last 10, indexes 2 to 4 are scanned.
    // Matching is by case-sensitive substring, and -1 is returned when nothing matches, including
    // on an empty list.
    if (first < 0 || last < 0 || last < first) {
        first = 0;
        last = int(lines.size()) - 1;
    }
    last = qMin(last, int(lines.size()) - 1);
    for (int i = first; i <= last; ++i)
        if (lines[i].contains(text))
            return i;
    return -1;
}
