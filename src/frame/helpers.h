#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>


// Small lookups on the main connection; each runs one statement and raises the
// database error unchanged unless stated otherwise.
QString RetornaUsuario();
// "SELECT column FROM table WHERE keyColumn = :1 [AND (condition)]": first column of
// the first row as text, Null when there is no row. Table, column and condition come
// from the calling code, never from input.
QVariant BuscaValor(const QString &table, const QString &column, const QString &keyColumn,
                    const QVariant &keyValue, const QString &condition = {});
// A column of the first row of VANTO.CONFIG_VANTO with its own type; Null when empty.
QVariant BuscaConfigVanto(const QString &column);
QVariant RetornaEmpresa();
// Next value of a schema-qualified sequence; "Sequence <name> não existe!" when it does not exist.
double ProximoSequencial(const QString &sequence);
QDateTime DataHoraServidor();
void LimpaClausulaIn(int chave);
void InsereClausulaIn(int chave, const QVariant &value);
// Many numbers into one keyed list in one statement.
void InsereClausulaInNumeros(int chave, const QList<double> &values);
int EntidadeAtiva(double idEntidade);

// Text.
QString SubstituiTexto(const QString &text, const QString &search, const QString &replacement);
int LocalizaLinha(const QStringList &lines, const QString &text, int first, int last);
