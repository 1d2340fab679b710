/*
 * Shows every row of a lookup query in a grid and lets the user narrow them with a field,
 * operator, text and letter-case choice before picking one. Open calls prepare, which wraps the
 * statement, binds parameters, opens the DataSet, and builds the grid columns and the field list.
 * It then runs the dialog modally. Each change to the search text, the case choice, F3 or the
 * Localizar button calls localizar, which sets a Filter on the rows already loaded instead of
 * querying again. choose copies every field of the list's current row into m_chosen and accepts,
 * and Open returns one element of that copy.
 */
#include "controls/TF_PesquisaGlobal_sg.h"
#include "controls/lookupsql.h"
#include "dataset/dataset.h"
#include "controls/DataGrid.h"
#include "frame/session.h"
#include "controls/dialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDriver>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

// The order must match the TOperador enum, because localizar compares the combo's current index
// with those enum values, and prepare clamps the index to 0..8 for these nine entries.
QStringList TF_PesquisaGlobal_sg::operatorTexts()
{
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
            QStringLiteral(">="), QStringLiteral("<>")};
}

TF_PesquisaGlobal_sg::TF_PesquisaGlobal_sg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal_sg"));
    setWindowTitle(QStringLiteral("Pesquisa"));
    // The DataSet has the dialog as parent, so it lives as long as the dialog and holds every
    // candidate row that the filter works on.
    m_list = new DataSet(QStringLiteral("CDS_Pesquisa"), this);

    auto *panel = new QGroupBox(this);
    auto *grid = new QGridLayout(panel);
    grid->addWidget(new QLabel(QStringLiteral("Campo"), panel), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Operador"), panel), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Procurar por"), panel), 0, 2);
    m_campo = new QComboBox(panel);
    m_operador = new QComboBox(panel);
    m_operador->addItems(operatorTexts());
    m_procurar = new QLineEdit(panel);
    m_localizar = new QPushButton(QStringLiteral("&Localizar"), panel);
    // Stays disabled until the search text is non-empty; the textChanged handler below switches
    // it.
    m_localizar->setEnabled(false);
    m_localizar->setToolTip(QStringLiteral("F3"));
    grid->addWidget(m_campo, 1, 0);
    grid->addWidget(m_operador, 1, 1);
    grid->addWidget(m_procurar, 1, 2);
    grid->addWidget(m_localizar, 1, 3);
    auto *cases = new QHBoxLayout;
    m_upper = new QRadioButton(QStringLiteral("&Maiúsculas"), panel);
    m_lower = new QRadioButton(QStringLiteral("Mi&núsculas"), panel);
    m_same = new QRadioButton(QStringLiteral("&Idêntico"), panel);
    // Maiúsculas starts checked, so typed text is uppercased before it is matched unless the user
    // picks another case.
    m_upper->setChecked(true);
    cases->addWidget(m_upper);
    cases->addWidget(m_lower);
    cases->addWidget(m_same);
    cases->addStretch();
    grid->addLayout(cases, 2, 0, 1, 4);
    grid->setColumnStretch(2, 1);

    // the list's grid: the operator can also filter its columns
    m_dataGrid = new DataGrid(this);
    m_dataGrid->setObjectName(QStringLiteral("cxGrid1"));
    m_dataGrid->setDataSet(m_list);
    if (Global_Library)
        m_dataGrid->applyStyleSheet(GridStyles::Default());
    m_grid = m_dataGrid->view();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->installEventFilter(this); // after the grid's own filter: Enter means OK here

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    auto *cancel = new QPushButton(QStringLiteral("Cancela"), this);
    // With neither button auto-default, Enter pressed while a button has the focus is not taken by
    // that button; it reaches keyPressEvent, which chooses the current row.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(panel);
    lay->addWidget(m_dataGrid, 1);
    lay->addLayout(buttons);
    resize(468, 420);

    connect(ok, &QPushButton::clicked, this, &TF_PesquisaGlobal_sg::choose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_localizar, &QPushButton::clicked, this, &TF_PesquisaGlobal_sg::localizar);
    // An empty text also goes through localizar, which then clears the filter and shows every row
    // again.
    connect(m_procurar, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_localizar->setEnabled(!t.isEmpty());
        localizar(); // every row is loaded: filter at once
    });
    // toggled fires for the button being unchecked and for the one being checked; only the checked
    // one refilters, so a switch of case filters once.
    for (QRadioButton *b : {m_upper, m_lower, m_same})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                localizar();
        });
    connect(m_dataGrid, &DataGrid::doubleClicked, this, &TF_PesquisaGlobal_sg::choose);
    // Lets eventFilter catch Enter in the search box before the line edit handles it.
    m_procurar->installEventFilter(this);
}

TF_PesquisaGlobal_sg::~TF_PesquisaGlobal_sg() = default;

void TF_PesquisaGlobal_sg::setCase(Case c)
{
    (c == Maiusculas ? m_upper : c == Minusculas ? m_lower : m_same)->setChecked(true);
}

// The statement goes through LookupSql::captions, which returns the column captions and the
// statement to run. That statement is wrapped as a subquery aliased "pesquisa", so the ORDER BY
// names a column of the outer select. The order column is escaped as an identifier by the list's
// database driver.
void TF_PesquisaGlobal_sg::prepare(const QString &statement, int result, const QString &orderColumn, int operador,
                                   int defaultField, const QVariantMap &params)
{
    const LookupSql::Captioned c = LookupSql::captions(statement);
    m_captions = c.captions;
    m_result = result;
    QString sql = QStringLiteral("SELECT * FROM (") + c.statement + QStringLiteral(") pesquisa");
    if (!orderColumn.isEmpty())
        sql += QStringLiteral(" ORDER BY ")
               + m_list->database().driver()->escapeIdentifier(orderColumn, QSqlDriver::FieldName);
    m_list->setSql(sql);
    // Only keys the dataset reports as parameters are bound; other keys in params are ignored.
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        if (m_list->hasParam(it.key()))
            m_list->setParam(it.key(), it.value());
    m_list->open();
    // Captions are matched to fields by position; fields beyond the caption list keep their own
    // display labels.
    for (int i = 0; i < m_list->fieldCount() && i < m_captions.size(); ++i)
        m_list->field(i)->setDisplayLabel(m_captions[i]);
    for (int i = 0; i < m_list->fieldCount(); ++i)
        m_dataGrid->addColumn(m_list->field(i)->name(), m_list->field(i)->displayLabel(),
                              m_list->field(i)->isNumeric() ? 70 : 220);
    m_campo->clear();
    // The field combo skips a column labelled ROWID in any case and stores each field's index as
    // item data. A combo position can therefore differ from the field index, which is why
    // localizar reads currentData rather than currentIndex.
    for (int i = 0; i < m_list->fieldCount(); ++i) {
        const QString label = m_list->field(i)->displayLabel();
        if (label.compare(QLatin1String("ROWID"), Qt::CaseInsensitive) != 0)
            m_campo->addItem(label, i);
    }
    // defaultField is 1-based: 1 selects combo item 0, and 0 or less is clamped to 0. The upper
    // bound is the last item, and it falls back to 0 when the combo is empty.
    m_campo->setCurrentIndex(qBound(0, defaultField - 1, qMax(0, int(m_campo->count()) - 1)));
    // operador is 1-based and clamped to 0..8; the default 3 selects index 2, Contendo.
    m_operador->setCurrentIndex(qBound(0, operador - 1, 8));
    if (!m_list->isEmpty())
        m_grid->selectRow(0);
}

QVariant TF_PesquisaGlobal_sg::Open(const QString &statement, int result, const QString &orderColumn, int,
                                    int operador, int defaultField, const QVariantMap &params)
{
    prepare(statement, result, orderColumn, operador, defaultField, params);
    // Cleared before the dialog runs, so an earlier choice never comes back from a cancelled one.
    m_chosen.clear();
    if (Dialogs::execModal(this) != QDialog::Accepted || m_chosen.isEmpty())
        return QVariant();
    // result is 1-based: result 2 returns the second column of the chosen row. An index outside
    // the row gives an invalid QVariant.
    return m_chosen.value(result - 1);
}

void TF_PesquisaGlobal_sg::choose()
{
    m_chosen.clear();
    // With no open or no remaining row the dialog stays open and m_chosen stays empty.
    if (!m_list->isActive() || m_list->isEmpty())
        return;
    // All fields are copied, not just the result column, so chosenRow can give the whole row after
    // OK.
    for (int i = 0; i < m_list->fieldCount(); ++i)
        m_chosen << m_list->field(i)->value();
    accept();
}

void TF_PesquisaGlobal_sg::localizar()
{
    if (!m_list->isActive())
        return;
    QString text = m_procurar->text();
    // The case choice changes the typed text, not the stored values, and the LIKE filters below
    // are case-sensitive. With Maiúsculas, "abc" becomes "ABC" and, under Iniciado, matches "ABCD"
    // but not "abcd".
    if (m_upper->isChecked())
        text = text.toUpper();
    else if (m_lower->isChecked())
        text = text.toLower();
    // An empty text removes the filter, so every loaded row is shown again.
    if (text.isEmpty()) {
        m_list->clearFilter();
        return;
    }
    // The item data set in prepare gives the field index; an out-of-range index leaves the current
    // filter as it is.
    const int fieldIndex = m_campo->currentData().toInt();
    if (fieldIndex < 0 || fieldIndex >= m_list->fieldCount())
        return;
    const Field *f = m_list->field(fieldIndex);
    const QString name = f->name();
    const QString v = text.trimmed();
    // The combo index is compared with TOperador values, which holds because operatorTexts lists
    // them in enum order.
    const int op = m_operador->currentIndex();
    Filter filter;
    // For numeric fields the three text operators Iniciado, Finalizado and Contendo all become an
    // equality test on the typed value.
    if (f->isNumeric() && op <= Contendo) {
        filter = Filter::eq(name, v); // a text that is no number matches nothing
    } else {
        switch (op) {
        case Contendo: filter = Filter::like(name, QLatin1Char('%') + v + QLatin1Char('%'), Qt::CaseSensitive); break;
        case Iniciado: filter = Filter::like(name, v + QLatin1Char('%'), Qt::CaseSensitive); break;
        case Finalizado: filter = Filter::like(name, QLatin1Char('%') + v, Qt::CaseSensitive); break;
        case Igual: filter = Filter::compare(name, Filter::Op::Eq, v); break;
        case Menor: filter = Filter::compare(name, Filter::Op::Lt, v); break;
        case MenorIgual: filter = Filter::compare(name, Filter::Op::Le, v); break;
        case Maior: filter = Filter::compare(name, Filter::Op::Gt, v); break;
        case MaiorIgual: filter = Filter::compare(name, Filter::Op::Ge, v); break;
        // The remaining index, 8, is Diferente.
        default: filter = Filter::compare(name, Filter::Op::Ne, v); break;
        }
    }
    m_list->setFilter(filter);
    m_list->setFiltered(true);
    // Selecting the first remaining row means a following Enter chooses a visible row.
    if (!m_list->isEmpty())
        m_grid->selectRow(0);
}

void TF_PesquisaGlobal_sg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Selecting all of the old search text lets new typing replace it when the dialog is reopened.
    m_procurar->setFocus();
    m_procurar->selectAll();
}

bool TF_PesquisaGlobal_sg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Enter in the search box applies the filter and moves the focus to the grid, so a second
        // Enter picks the row there.
        if (watched == m_procurar && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            localizar();
            m_grid->setFocus();
            return true;
        }
        // Returning true keeps the grid from acting on Enter itself; the row is chosen instead.
        if (watched == m_grid && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            choose();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_PesquisaGlobal_sg::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    // F3 matches the Localizar button's tooltip.
    case Qt::Key_F3:
        localizar();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        choose();
        return;
    case Qt::Key_Escape:
        // Rejecting makes Open return a null QVariant.
        reject();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
