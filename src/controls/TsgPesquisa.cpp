/*
 * Implements a lookup button tied to a code edit. TCorvanta holds the lookup statement, its
 * parameter values, the return edit, an optional dataset field and a description label;
 * TsgPesquisa acts on those settings. Setting the return edit makes the button filter that edit's
 * events: F3 opens the list dialog, and leaving the edit with text in it checks the code against
 * the database. A pick from the list writes the code to the dataset field and the edit, keeps it
 * as Codigo and fills the description. The check wraps the same statement with a WHERE on the code
 * column. OnParam fires before each search and each check so the screen can refresh values with
 * setParam.
 */
#include "controls/TsgPesquisa.h"
#include "controls/lookupsql.h"
#include "dataset/dataset.h"
#include "dataset/field.h"
#include "controls/dialogs.h"
#include "frame/errors.h"
#include "frame/format.h"
#include "frame/session.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <QTimer>

void TCorvanta::setReturn(QLineEdit *edit, DataSet *dataSet, const QString &field)
{
    m_return = edit;
    m_returnDataSet = dataSet;
    m_returnField = field;
    emit returnChanged();
}

void TCorvanta::setSQL(const QString &sql)
{
    m_sql = sql;
    // Parameter names are read again from the new statement. Values whose names match
    // case-insensitively are kept under the new statement's spelling; the rest are dropped. For
    // example, a value stored as CLIENTE survives as cliente when the new statement names cliente.
    m_paramNames = LookupSql::parameterNames(sql);
    QVariantMap kept;
    for (const QString &n : m_paramNames)
        for (auto it = m_params.constBegin(); it != m_params.constEnd(); ++it)
            if (it.key().compare(n, Qt::CaseInsensitive) == 0)
                kept.insert(n, it.value());
    m_params = kept;
}

void TCorvanta::setParam(const QString &name, const QVariant &value)
{
    // Only names in the current statement are accepted, and they are stored under the statement's
    // spelling, so setParam must come after setSQL.
    for (const QString &n : m_paramNames) {
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            m_params.insert(n, value);
            return;
        }
    }
    throw TmError(QStringLiteral("Parâmetro %1 não existe na pesquisa").arg(name));
}

TsgPesquisa::TsgPesquisa(QWidget *parent)
    : QToolButton(parent), m_options(new TCorvanta(this))
{
    setObjectName(QStringLiteral("sgPesquisa"));
    setAutoRaise(true);
    setText(QStringLiteral("..."));
    setToolTip(QStringLiteral("Pesquisar (F3)"));
    setFocusPolicy(Qt::NoFocus);
    // Each setReturn emits returnChanged, so the filter always follows the current return edit.
    connect(m_options, &TCorvanta::returnChanged, this, &TsgPesquisa::watchReturn);
    Dialogs::connectGuarded(this, &QToolButton::clicked, this, [this] { pesquisar(); });
}

void TsgPesquisa::watchReturn()
{
    // The old edit is released first, so only one edit ever drives this button.
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = m_options->Return();
    if (m_watched)
        m_watched->installEventFilter(this);
}

bool TsgPesquisa::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watched) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F3) {
            Dialogs::guarded([this] { pesquisar(); });
            return true;
        }
        // Focus lost to a popup, such as a context menu, does not count as leaving the edit.
        if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
            // After a pick the flag is false, so the first exit only resets it and skips the
            // query. Later exits check any text that is not blank.
            if (!m_askDatabase)
                m_askDatabase = true; // the description came with the pick
            else if (!m_watched->text().trimmed().isEmpty())
                Dialogs::guarded([this] { validar(); });
        }
    }
    // Events other than the F3 press, which was consumed above, go on to the base filter.
    return QToolButton::eventFilter(watched, event);
}

static QSqlDatabase lookupConnection(const TCorvanta *o)
{
    // A valid Connection set on the options wins; otherwise the module's connection is used, and
    // with neither one the lookup fails.
    if (o->Connection.isValid())
        return o->Connection;
    if (!Global_Library)
        throw TmError(QStringLiteral("Conexão com o banco de dados não iniciada"));
    return Global_Library->DBXConnection();
}

void TsgPesquisa::pesquisar()
{
    emit OnParam();
    TF_PesquisaGlobal_sg dialog(this);
    dialog.list()->setDatabase(lookupConnection(m_options));
    // Width sets only the dialog's width; its height is kept.
    dialog.resize(m_options->Width, dialog.height());
    const QVariant value = dialog.Open(m_options->SQL(), m_options->Result, QString(), m_options->PacketRecords,
                                       int(m_options->Operator) + 1, m_options->Default, m_options->Params());
    // A null value means nothing was picked, so the edit, the dataset and Codigo stay as they
    // were.
    if (value.isNull())
        return;
    QLineEdit *edit = m_options->Return();
    DataSet *ds = m_options->ReturnDataSet();
    if (ds && !m_options->ReturnField().isEmpty()) {
        // A dataset in Browse is put into edit first; one already inserting or editing takes the
        // value directly.
        if (ds->state() == DataSetState::Browse)
            ds->edit();
        ds->setValue(m_options->ReturnField(), value);
    }
    if (edit) {
        Field *f = ds ? ds->findField(m_options->ReturnField()) : nullptr;
        // With a field to read from, the edit shows the field's own text for the stored value;
        // otherwise it shows the raw value.
        edit->setText(f ? f->text(f->value()) : value.toString());
    }
    m_codigo = value;
    if (QLabel *label = m_options->Description())
        label->setText(dialog.chosenRow().value(m_options->ResultDesc - 1).toString());
    if (edit) {
        m_askDatabase = false;
        edit->setFocus();
        // the focus may already be there: the next exit asks the database again
        if (edit->hasFocus())
            m_askDatabase = true;
    }
}

bool TsgPesquisa::validar()
{
    emit OnParam();
    QLineEdit *edit = m_options->Return();
    // An empty code counts as valid, and no query is run.
    if (!edit || edit->text().trimmed().isEmpty())
        return true;
    const QSqlDatabase db = lookupConnection(m_options);
    // The statement becomes a derived table named pesquisa, so its columns can be filtered from
    // outside.
    const QString inner = QStringLiteral("SELECT * FROM (") + m_options->SQL() + QStringLiteral(") pesquisa");
    QVariantMap params = m_options->Params();
    // Parameters the screen never set are bound as null, so every placeholder has a value.
    for (const QString &n : m_options->ParamNames())
        if (!params.contains(n))
            params.insert(n, QVariant());
    // the name and type of the code column
    QSqlQuery head = execSqlOn(db, inner + QStringLiteral(" LIMIT 0"), params);
    // The LIMIT 0 query returns no rows, only the column layout used to find the code column's
    // name and type.
    const QSqlRecord rec = head.record();
    // Result is 1-based: the default of 1 is column 0, and a value beyond the statement's columns
    // raises an error.
    const int col = m_options->Result - 1;
    if (col < 0 || col >= rec.count())
        throw TmError(QStringLiteral("Coluna de resultado inválida na pesquisa"));
    const QSqlField codeField = rec.field(col);
    const FieldType type = fieldTypeOf(codeField.typeID());
    const bool numeric = type == FieldType::Float || type == FieldType::SmallInt || type == FieldType::Integer
                         || type == FieldType::LargeInt;
    const QString text = edit->text().trimmed();
    bool found = false;
    QString description;
    QVariant typed = text;
    bool valid = true;
    // For numeric code columns the text is parsed first; text that does not parse counts as not
    // found, and no query is run.
    if (numeric) {
        double v = 0;
        valid = Fmt::parseNumber(text, &v);
        typed = v;
    }
    if (valid) {
        params.insert(QStringLiteral("tm_pesquisa_valor"), typed);
        // The driver escapes the column name, and the typed value is bound as a parameter instead
        // of being pasted into the SQL.
        const QString column = db.driver()->escapeIdentifier(codeField.name(), QSqlDriver::FieldName);
        QSqlQuery q = execSqlOn(db, inner + QStringLiteral(" WHERE ") + column + QStringLiteral(" = :tm_pesquisa_valor"),
                                params);
        if (q.next()) {
            found = true;
            const int desc = m_options->ResultDesc - 1;
            // A description index outside the row leaves the description empty.
            description = desc >= 0 && desc < q.record().count() ? q.value(desc).toString() : QString();
            // Codigo takes the code as the database returns it, in the column's own type.
            m_codigo = q.value(col);
        }
    }
    QLabel *label = m_options->Description();
    if (found) {
        if (label)
            label->setText(description);
        return true;
    }
    Dialogs::error(m_options->MsgNotFound);
    if (label)
        label->setText(m_options->MsgNotFound);
    QPointer<QLineEdit> back(edit);
    // Focus is handed back on a later pass of the event loop, because this runs while focus is
    // leaving the edit. The QPointer skips the call if the edit is gone by then.
    QTimer::singleShot(0, edit, [back] {
        if (back)
            back->setFocus();
    });
    return false;
}
