/*
 * Shows why a change to a dataset's row failed and lets the user choose a ReconcileAction. The
 * constructor turns the ReconcileError's new, current and original values into one text row per
 * field. It picks the table's columns from the update kind and from whether any current value
 * exists. fill rebuilds the table whenever the action or a filter check box changes. Under Correct
 * the new-value column is editable, and the itemChanged handler records the edits in m_rows.
 * accept coerces those edits into error.corrections. TrataErroReconciliacao runs the form modally.
 */
#include "controls/TReconcileErrorForm.h"
#include "controls/dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Marks a value that the error does not carry; fill and the constructor compare texts with it to
// know whether a field has that value.
const QString kUnchanged = QStringLiteral("<Inalterado>");

QString actionText(ReconcileAction a)
{
    switch (a) {
    case ReconcileAction::Skip: return QStringLiteral("Pular");
    case ReconcileAction::Abort: return QStringLiteral("Abortar");
    case ReconcileAction::Merge: return QStringLiteral("Juntar");
    case ReconcileAction::Correct: return QStringLiteral("Corrigir");
    case ReconcileAction::Cancel: return QStringLiteral("Cancelar");
    case ReconcileAction::Refresh: return QStringLiteral("Atualizar");
    }
    return {};
}
} // namespace

// A field without a value in the error shows the marker, and blob and memo fields are never
// rendered as text.
QString TReconcileErrorForm::valueText(int field, const std::optional<QVariant> &v) const
{
    if (!v)
        return kUnchanged;
    const Field *f = m_dataSet->field(field);
    if (f->type() == FieldType::Blob || f->type() == FieldType::Memo)
        return QStringLiteral("(Binary)");
    return f->text(*v);
}

TReconcileErrorForm::TReconcileErrorForm(DataSet *dataSet, UpdateKind kind, ReconcileError &error, QWidget *parent)
    : QDialog(parent), m_dataSet(dataSet), m_kind(kind), m_error(error)
{
    setObjectName(QStringLiteral("ReconcileErrorForm"));
    setWindowTitle(QStringLiteral("Erro na Atualização - ") + dataSet->objectName());
    resize(560, 380);

    for (int i = 0; i < dataSet->fieldCount(); ++i) {
        FieldRow r;
        r.field = i;
        r.name = dataSet->field(i)->name();
        // A delete has no new values and an insert no original ones, so those texts are the
        // marker.
        if (kind != UpdateKind::Delete)
            r.newText = valueText(i, error.newValues.value(i));
        else
            r.newText = kUnchanged;
        r.oldText = kind != UpdateKind::Insert ? valueText(i, error.oldValues.value(i)) : kUnchanged;
        r.curText = valueText(i, error.curValues.value(i));
        // One field with a current value is enough to add the conflicting column, the Atualizar
        // and Juntar actions and the conflicts-only filter.
        if (r.curText != kUnchanged)
            m_hasCur = true;
        m_rows << r;
    }
    // columns: name; a delete shows the original value only
    int col = 1;
    if (kind == UpdateKind::Delete) {
        m_oldCol = col++;
    } else {
        m_newCol = col++;
        if (m_hasCur)
            m_curCol = col++;
        if (kind == UpdateKind::Modify)
            m_oldCol = col++;
    }

    auto *layout = new QVBoxLayout(this);
    auto *info = new QGridLayout;
    auto *typeCaption = new QLabel(QStringLiteral("Tipo de Atualização:"), this);
    UpdateType = new QLabel(updateKindText(kind), this);
    UpdateType->setObjectName(QStringLiteral("UpdateType"));
    QFont bold = UpdateType->font();
    bold.setBold(true);
    UpdateType->setFont(bold);
    auto *msgCaption = new QLabel(QStringLiteral("Mensagem de Erro:"), this);
    // The error's context, when present, goes on a second line under the message.
    ErrorMsg = new QLabel(error.context.isEmpty() ? error.message : error.message + QLatin1Char('\n') + error.context, this);
    ErrorMsg->setObjectName(QStringLiteral("ErrorMsg"));
    ErrorMsg->setWordWrap(true);
    ErrorMsg->setTextInteractionFlags(Qt::TextSelectableByMouse);
    info->addWidget(typeCaption, 0, 0, Qt::AlignTop);
    info->addWidget(UpdateType, 0, 1);
    info->addWidget(msgCaption, 1, 0, Qt::AlignTop);
    info->addWidget(ErrorMsg, 1, 1);
    info->setColumnStretch(1, 1);
    layout->addLayout(info);

    UpdateData = new QTableWidget(this);
    UpdateData->setObjectName(QStringLiteral("UpdateData"));
    QStringList captions{QStringLiteral("Nome do Campo")};
    // Captions are appended in the same order the column indices were given, so they line up with
    // them.
    if (m_newCol > 0)
        captions << updateKindText(kind) + QStringLiteral(" do Valor");
    if (m_curCol > 0)
        captions << QStringLiteral("Valor Conflitante");
    if (m_oldCol > 0)
        captions << QStringLiteral("Valor Original");
    UpdateData->setColumnCount(int(captions.size()));
    UpdateData->setHorizontalHeaderLabels(captions);
    UpdateData->verticalHeader()->hide();
    UpdateData->horizontalHeader()->setStretchLastSection(false);
    UpdateData->setSelectionMode(QAbstractItemView::SingleSelection);
    // These triggers apply only to cells that fill marks editable, which are the new-value cells
    // under Correct.
    UpdateData->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                | QAbstractItemView::AnyKeyPressed);
    layout->addWidget(UpdateData, 1);
    connect(UpdateData, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // fill itself creates items, so changes made while filling are ignored. m_shown maps a
        // table row back to its m_rows entry, and the placeholder row of an empty table has no
        // entry.
        if (m_filling || item->column() != m_newCol)
            return;
        const int r = m_shown.value(item->row(), -1);
        if (r < 0)
            return;
        m_rows[r].corrected = item->text();
        m_rows[r].isCorrected = true;
    });

    auto *box = new QGroupBox(QStringLiteral("Ação"), this);
    box->setObjectName(QStringLiteral("ActionGroup"));
    auto *boxLayout = new QHBoxLayout(box);
    m_actions = new QButtonGroup(this);
    // Pular, Cancelar and Corrigir are always offered; Atualizar and Juntar only when there are
    // current values. Each button's id is its enum value, which lets action() cast the checked id
    // back.
    QList<ReconcileAction> offered{ReconcileAction::Skip, ReconcileAction::Cancel, ReconcileAction::Correct};
    if (m_hasCur)
        offered << ReconcileAction::Refresh << ReconcileAction::Merge;
    for (ReconcileAction a : offered) {
        auto *rb = new QRadioButton(actionText(a), box);
        boxLayout->addWidget(rb);
        m_actions->addButton(rb, int(a));
    }
    boxLayout->addStretch();
    m_actions->button(int(ReconcileAction::Skip))->setChecked(true);
    // idToggled fires for the unchecked button too; only the checked one refills, so a switch
    // fills once.
    connect(m_actions, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            fill();
    });
    layout->addWidget(box);

    auto *bottom = new QHBoxLayout;
    auto *checks = new QVBoxLayout;
    ConflictsOnly = new QCheckBox(QStringLiteral("Mostrar somente campos conflitantes"), this);
    ConflictsOnly->setObjectName(QStringLiteral("ConflictsOnly"));
    // With conflicts the table starts showing conflicting fields only.
    ConflictsOnly->setEnabled(m_hasCur);
    ConflictsOnly->setChecked(m_hasCur);
    ChangedOnly = new QCheckBox(QStringLiteral("Mostrar todos campos alterados"), this);
    ChangedOnly->setObjectName(QStringLiteral("ChangedOnly"));
    // Showing only changed fields needs a new-value column, which a delete lacks.
    ChangedOnly->setEnabled(m_newCol > 0);
    connect(ConflictsOnly, &QCheckBox::toggled, this, &TReconcileErrorForm::fill);
    connect(ChangedOnly, &QCheckBox::toggled, this, &TReconcileErrorForm::fill);
    checks->addWidget(ConflictsOnly);
    checks->addWidget(ChangedOnly);
    bottom->addLayout(checks, 1);
    auto *buttons = new QDialogButtonBox(this);
    auto *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    auto *cancel = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    bottom->addWidget(buttons, 0, Qt::AlignBottom);
    layout->addLayout(bottom);

    fill();
}

ReconcileAction TReconcileErrorForm::action() const
{
    return ReconcileAction(m_actions->checkedId());
}

void TReconcileErrorForm::setAction(ReconcileAction a)
{
    // An action that was not offered has no button, and the call then does nothing.
    if (auto *b = m_actions->button(int(a)))
        b->setChecked(true);
}

QStringList TReconcileErrorForm::columnCaptions() const
{
    QStringList out;
    for (int c = 0; c < UpdateData->columnCount(); ++c)
        out << UpdateData->horizontalHeaderItem(c)->text();
    return out;
}

QStringList TReconcileErrorForm::actionTexts() const
{
    QStringList out;
    for (QAbstractButton *b : m_actions->buttons())
        out << b->text();
    return out;
}

void TReconcileErrorForm::fill()
{
    m_filling = true;
    const ReconcileAction a = action();
    m_shown.clear();
    for (int i = 0; i < m_rows.size(); ++i) {
        const FieldRow &r = m_rows[i];
        // Both filters can be on, and then a field must have both a current and a new value to be
        // shown.
        if (ConflictsOnly->isChecked() && r.curText == kUnchanged)
            continue;
        if (ChangedOnly->isChecked() && r.newText == kUnchanged)
            continue;
        m_shown << i;
    }
    const bool empty = m_shown.isEmpty();
    UpdateData->clearContents();
    // With nothing to show, one row holding "<Sem Registros>" keeps the table from looking empty
    // without explanation.
    UpdateData->setRowCount(empty ? 1 : int(m_shown.size()));
    const int cols = UpdateData->columnCount();
    auto cell = [&](int row, int col, const QString &text, bool editable) {
        auto *item = new QTableWidgetItem(text);
        Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (editable)
            fl |= Qt::ItemIsEditable;
        item->setFlags(fl);
        UpdateData->setItem(row, col, item);
    };
    if (empty) {
        cell(0, 0, QStringLiteral("<Sem Registros>"), false);
        for (int c = 1; c < cols; ++c)
            cell(0, c, QString(), false);
    }
    for (int g = 0; g < m_shown.size(); ++g) {
        const FieldRow &r = m_rows[m_shown[g]];
        cell(g, 0, r.name, false);
        if (m_newCol > 0) {
            // Under Correct the cell shows the user's edit once there is one. Under Cancel and
            // Refresh the new value will not be applied, so the marker is shown.
            QString t = r.newText;
            if (a == ReconcileAction::Correct)
                t = r.isCorrected ? r.corrected : r.newText;
            else if (a == ReconcileAction::Cancel || a == ReconcileAction::Refresh)
                t = kUnchanged;
            cell(g, m_newCol, t, a == ReconcileAction::Correct);
        }
        if (m_curCol > 0)
            cell(g, m_curCol, r.curText, false);
        if (m_oldCol > 0) {
            // Under Merge and Refresh the original column shows the server's current value where
            // one exists.
            const bool server = a == ReconcileAction::Merge || a == ReconcileAction::Refresh;
            cell(g, m_oldCol, server && r.curText != kUnchanged ? r.curText : r.oldText, false);
        }
    }
    const int rowHeight = UpdateData->fontMetrics().height() + 7;
    for (int i = 0; i < UpdateData->rowCount(); ++i)
        UpdateData->setRowHeight(i, rowHeight);
    sizeColumns();
    m_filling = false;
}

void TReconcileErrorForm::sizeColumns()
{
    const int cols = UpdateData->columnCount();
    UpdateData->resizeColumnToContents(0);
    if (cols < 2)
        return;
    // Column 0 fits the names and the others share the remaining viewport width: a 500-pixel
    // viewport with a 120-pixel name column and three more columns gives 380 / 3 - 1 = 125 each,
    // never under 40.
    const int rest = UpdateData->viewport()->width() - UpdateData->columnWidth(0);
    const int each = rest / (cols - 1) - 1;
    for (int c = 1; c < cols; ++c)
        UpdateData->setColumnWidth(c, qMax(each, 40));
}

void TReconcileErrorForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    sizeColumns();
}

void TReconcileErrorForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fill();
}

void TReconcileErrorForm::accept()
{
    // Only the Correct action produces corrections.
    if (action() == ReconcileAction::Correct) {
        QHash<int, QVariant> corrections;
        for (const FieldRow &r : m_rows) {
            if (!r.isCorrected)
                continue;
            const Field *f = m_dataSet->field(r.field);
            QVariant v;
            // An empty edit of a non-text field becomes an invalid QVariant without coercion. Any
            // other edit that fails to coerce shows a warning and keeps the dialog open.
            if (!r.corrected.isEmpty() || f->isText()) {
                v = f->coerce(r.corrected);
                if (!v.isValid()) {
                    Dialogs::warning(QStringLiteral("'%1' não é um valor válido para o campo %2").arg(r.corrected, r.name));
                    return;
                }
            }
            corrections.insert(r.field, v);
        }
        // Corrections are written to the error only after every edited field has coerced, so a
        // failed one leaves nothing half stored.
        for (auto it = corrections.constBegin(); it != corrections.constEnd(); ++it)
            m_error.corrections.insert(it.key(), it.value());
    }
    QDialog::accept();
}

ReconcileAction TrataErroReconciliacao(DataSet &dataSet, UpdateKind updateKind, ReconcileError &error)
{
    TReconcileErrorForm form(&dataSet, updateKind, error);
    // Closing the form without OK aborts.
    if (Dialogs::execModal(&form) != QDialog::Accepted)
        return ReconcileAction::Abort;
    return form.action();
}
