/*
 * Keeps widgets in step with the fields of a dataset's current record. Each bind call stores a
 * Binding and shows its field at once. Dataset signals then call refresh, which shows again every
 * binding not holding an unwritten operator change. An operator change marks its binding pending
 * through userChanged. Combos, checks and date edits write it at once, while edits and memos write
 * it when editing finishes, on focus out, or in flush before the dataset posts. m_updating is
 * raised while the binder itself sets widgets or fields, so the signals this causes are not taken
 * as operator changes.
 */
#include "controls/databinder.h"
#include "dataset/dataset.h"
#include "controls/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

DataBinder::DataBinder(DataSet *ds, QObject *parent) : QObject(parent), m_ds(ds)
{
    // A new current record, a reset or a state change shows every binding that is not pending.
    connect(ds, &DataSet::currentChanged, this, &DataBinder::refresh);
    connect(ds, &DataSet::dataReset, this, &DataBinder::refresh);
    connect(ds, &DataSet::stateChanged, this, &DataBinder::refresh);
    // write raises m_updating while it sets a field, so the field it has just written does not set
    // off a refresh in the middle of the write.
    connect(ds, &DataSet::fieldChanged, this, [this](int) {
        if (!m_updating)
            refresh();
    });
    // Pending edits and memos reach the record before the post reads it.
    connect(ds, &DataSet::aboutToPost, this, &DataBinder::flush);
}

// Linear search. The pointer points into m_bindings, so it holds only until the list is next
// appended to.
DataBinder::Binding *DataBinder::bindingOf(QWidget *w)
{
    for (Binding &b : m_bindings)
        if (b.widget == w)
            return &b;
    return nullptr;
}

// The stored copy is shown, so the widget starts with the field's current value.
void DataBinder::add(Binding b)
{
    m_bindings.append(b);
    show(m_bindings.last());
}

void limitToField(QLineEdit *edit, const Field *field)
{
    // No field, or a width of zero or less, gives no limit: 32767 is QLineEdit's own default.
    const int max = field ? field->maxLength() : 0;
    edit->setMaxLength(max > 0 ? max : 32767);
}

void DataBinder::cutToField(QPlainTextEdit *memo)
{
    Binding *b = bindingOf(memo);
    // Nothing is cut when the memo has no binding, the dataset is inactive, the field is unknown
    // or its width is not positive.
    const Field *f = b && m_ds && m_ds->isActive() ? m_ds->findField(b->field) : nullptr;
    const int max = f ? f->maxLength() : 0;
    const QString text = memo->toPlainText();
    if (max <= 0 || text.size() <= max)
        return;
    // what was typed past the width goes, never half of a character
    const int keep = text.at(max - 1).isHighSurrogate() ? max - 1 : max;
    QTextCursor cursor = memo->textCursor();
    // The cursor stays where it was, or at the new end when it sat past the cut.
    const int position = qMin(cursor.position(), keep);
    // The textChanged handler returns at once while this is up, so the cut does not start another
    // cut.
    m_updating = true;
    memo->setPlainText(text.left(keep));
    m_updating = false;
    // setPlainText moves the cursor, so a fresh cursor is taken and the saved position is put
    // back.
    cursor = memo->textCursor();
    cursor.setPosition(position);
    memo->setTextCursor(cursor);
}

void DataBinder::bindEdit(QLineEdit *edit, const QString &field)
{
    // textEdited fires only on typing, not on setText, so show does not mark the edit pending.
    connect(edit, &QLineEdit::textEdited, this, [this, edit] { userChanged(edit, false); });
    // Only a pending edit writes, so leaving an untouched edit does not put the dataset in edit.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
        if (Binding *b = bindingOf(edit); b && b->pending)
            Dialogs::guarded([&] { write(*b); });
    });
    // Braced in member order: kind, widget, field, checked, unchecked, list, keyField, listField,
    // pending.
    add({Kind::Edit, edit, field, {}, {}, {}, {}, {}, false});
}

void DataBinder::bindLabel(QLabel *label, const QString &field)
{
    add({Kind::Label, label, field, {}, {}, {}, {}, {}, false});
}

void DataBinder::bindMemo(QPlainTextEdit *memo, const QString &field)
{
    // textChanged also fires when show sets the text, hence the m_updating check.
    connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] {
        if (m_updating)
            return;
        cutToField(memo);
        userChanged(memo, false);
    });
    // The filter's focus-out is what writes a memo.
    memo->installEventFilter(this);
    add({Kind::Memo, memo, field, {}, {}, {}, {}, {}, false});
}

void DataBinder::bindCombo(QComboBox *combo, const QString &field)
{
    // activated fires only on an operator's choice, and writes at once.
    connect(combo, &QComboBox::activated, this, [this, combo] { userChanged(combo, true); });
    add({Kind::Combo, combo, field, {}, {}, {}, {}, {}, false});
}

void DataBinder::bindLookup(QComboBox *combo, const QString &field, DataSet *list, const QString &keyField,
                            const QString &listField)
{
    connect(combo, &QComboBox::activated, this, [this, combo] { userChanged(combo, true); });
    // The binding is looked up when the signal arrives, not captured, because the list may have
    // grown and moved it since.
    auto refill = [this, combo] {
        if (Binding *b = bindingOf(combo)) {
            fillLookup(*b);
            show(*b);
        }
    };
    connect(list, &DataSet::dataReset, this, refill);
    connect(list, &DataSet::rowsFiltered, this, refill);
    connect(list, &DataSet::rowChanged, this, refill);
    // add is not used, because the items must be filled before show can select one.
    Binding b{Kind::Lookup, combo, field, {}, {}, list, keyField, listField, false};
    m_bindings.append(b);
    fillLookup(m_bindings.last());
    show(m_bindings.last());
}

void DataBinder::bindCheck(QCheckBox *box, const QString &field, const QVariant &checkedValue,
                           const QVariant &uncheckedValue)
{
    // clicked fires only on operator action, not on setChecked from show.
    connect(box, &QCheckBox::clicked, this, [this, box] { userChanged(box, true); });
    add({Kind::Check, box, field, checkedValue, uncheckedValue, {}, {}, {}, false});
}

void DataBinder::bindDateTime(QDateTimeEdit *edit, const QString &field)
{
    // dateTimeChanged also fires when show sets the value, so show's own changes are skipped.
    connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this, edit] {
        if (!m_updating)
            userChanged(edit, true);
    });
    add({Kind::DateTime, edit, field, {}, {}, {}, {}, {}, false});
}

// One item per record of the list: its text is the list field's display text and its data is the
// key. An inactive list, or a missing key or text field, leaves the combo empty.
void DataBinder::fillLookup(Binding &b)
{
    auto *combo = qobject_cast<QComboBox *>(b.widget.data());
    if (!combo || !b.list)
        return;
    // While the items change, userChanged ignores anything these changes set off.
    m_updating = true;
    combo->clear();
    DataSet *list = b.list;
    if (list->isActive()) {
        const Field *key = list->findField(b.keyField);
        const Field *text = list->findField(b.listField);
        if (key && text)
            for (int r = 0; r < list->recordCount(); ++r)
                combo->addItem(text->displayText(list->rowValue(r, text->index())), list->rowValue(r, key->index()));
    }
    m_updating = false;
}

void DataBinder::refresh()
{
    // Pending bindings are skipped so that a reshow does not overwrite what the operator has not
    // yet written.
    for (Binding &b : m_bindings)
        if (!b.pending)
            show(b);
}

void DataBinder::show(Binding &b)
{
    QWidget *w = b.widget;
    if (!w || !m_ds)
        return;
    const Field *f = m_ds->isActive() ? m_ds->findField(b.field) : nullptr;
    // A value shows only when there is a current record or a record being edited. Otherwise every
    // kind is blanked.
    const bool has = f && (m_ds->recNo() >= 0 || m_ds->isEditing());
    const QVariant v = has ? f->value() : QVariant();
    m_updating = true;
    switch (b.kind) {
    case Kind::Edit: {
        auto *e = static_cast<QLineEdit *>(w);
        limitToField(e, f);
        // A read-only edit shows the display text. An editable one shows asString, the form that
        // setAsString takes back.
        e->setText(has ? (e->isReadOnly() ? f->displayText() : f->asString()) : QString());
        break;
    }
    case Kind::Label:
        static_cast<QLabel *>(w)->setText(has ? f->displayText() : QString());
        break;
    case Kind::Memo:
        static_cast<QPlainTextEdit *>(w)->setPlainText(has ? f->asString() : QString());
        break;
    case Kind::Combo: {
        auto *c = static_cast<QComboBox *>(w);
        // findText gives -1 when the value is not among the items, which leaves no selection.
        c->setCurrentIndex(has ? c->findText(f->asString()) : -1);
        break;
    }
    case Kind::Lookup: {
        auto *c = static_cast<QComboBox *>(w);
        int idx = -1;
        // The first item whose key, coerced to the field's type, equals the value is selected. A
        // null field selects none.
        if (has && !f->isNull())
            for (int i = 0; i < c->count() && idx < 0; ++i)
                if (sameValue(f->coerce(c->itemData(i)), v))
                    idx = i;
        c->setCurrentIndex(idx);
        break;
    }
    case Kind::Check:
        // Checked only when the value equals the coerced checked value. Any other value, null
        // included, shows unchecked.
        static_cast<QCheckBox *>(w)->setChecked(has && sameValue(v, f->coerce(b.checked)));
        break;
    case Kind::DateTime: {
        auto *e = static_cast<QDateTimeEdit *>(w);
        // A time value sets only the time. No value or a null shows the minimum, which write reads
        // back as empty when the edit has a special value text.
        if (v.typeId() == QMetaType::QTime)
            e->setTime(v.toTime());
        else if (has && !f->isNull())
            e->setDateTime(v.toDateTime());
        else
            e->setDateTime(e->minimumDateTime());
        break;
    }
    }
    m_updating = false;
}

void DataBinder::userChanged(QWidget *w, bool writeNow)
{
    // Operator signals that arrive during the binder's own updates, or with no active dataset, are
    // dropped.
    if (m_updating || !m_ds || !m_ds->isActive())
        return;
    Binding *b = bindingOf(w);
    if (!b)
        return;
    b->pending = true;
    if (writeNow)
        Dialogs::guarded([&] { write(*b); });
}

// Reads the widget and writes its field, clearing pending on every path.
void DataBinder::write(Binding &b)
{
    QWidget *w = b.widget;
    if (!w || !m_ds || !m_ds->isActive()) {
        b.pending = false;
        return;
    }
    Field *f = m_ds->fieldByName(b.field);
    // read the control before the dataset changes state and shows the record again
    QVariant v;
    bool text = false;
    switch (b.kind) {
    case Kind::Edit: v = static_cast<QLineEdit *>(w)->text(); text = true; break;
    case Kind::Memo: v = static_cast<QPlainTextEdit *>(w)->toPlainText(); text = true; break;
    case Kind::Combo: v = static_cast<QComboBox *>(w)->currentText(); text = true; break;
    case Kind::Lookup: {
        auto *c = static_cast<QComboBox *>(w);
        v = c->currentIndex() >= 0 ? c->currentData() : QVariant();
        break;
    }
    case Kind::Check: v = static_cast<QCheckBox *>(w)->isChecked() ? b.checked : b.unchecked; break;
    case Kind::DateTime: {
        auto *e = static_cast<QDateTimeEdit *>(w);
        // an edit with a blank text at its minimum shows an empty date; one
        // without a time writes the day it shows
        const bool soData = !(e->displayedSections() & QDateTimeEdit::TimeSections_Mask);
        // Example: a date-only edit with a special value text, at its minimum date, writes a null.
        const bool vazio = !e->specialValueText().isEmpty()
                           && (soData ? e->date() == e->minimumDate() : e->dateTime() == e->minimumDateTime());
        // A Time field takes only the time, whatever the edit displays.
        v = vazio                               ? QVariant()
            : f->type() == FieldType::Time      ? QVariant(e->time())
            : soData                            ? QVariant(e->date())
                                                : QVariant(e->dateTime());
        break;
    }
    // Labels only show; nothing is written.
    case Kind::Label: b.pending = false; return;
    }
    // The destructor runs at the end of scope, even when edit or the field setter throws, so
    // pending and m_updating are always put back.
    struct Done {
        Binding &b;
        bool &flag;
        ~Done() { b.pending = false; flag = false; }
    } done{b, m_updating};
    // edit may emit stateChanged and refresh. This binding is still pending then, so it is
    // skipped, and v was read before this point.
    if (!m_ds->isEditing())
        m_ds->edit();
    m_updating = true;
    if (text)
        f->setAsString(v.toString());
    else
        f->setValue(v);
}

// Only focus-out of a pending binding writes. The event is never consumed.
bool DataBinder::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut)
        if (Binding *b = bindingOf(qobject_cast<QWidget *>(watched)); b && b->pending)
            Dialogs::guarded([&] { write(*b); });
    return QObject::eventFilter(watched, event);
}

// Unlike the other writes, this one is not run under guarded, so an error from a field is not
// caught here.
void DataBinder::flush()
{
    for (Binding &b : m_bindings)
        if (b.pending)
            write(b);
}
