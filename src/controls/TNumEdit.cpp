/*
 * A line edit for a number that uses ',' as its decimal separator. It switches between two texts:
 * an unformatted one while it has the focus and a formatted one with grouping otherwise. Focus
 * events read the value back from the current text with valueFromText and rewrite it in the other
 * form. keyPressEvent vets each typed character, keeping at most Decimals digits after the
 * separator. Losing the focus with the value outside a set range emits OnOutOfRange, or beeps, and
 * brings the focus back.
 */
#include "controls/TNumEdit.h"
#include "frame/format.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QTimer>

// The decimal separator in the edit text; a typed '.' is also inserted as this character.
static const QChar Separator = QLatin1Char(',');

TNumEdit::TNumEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setText(displayText_(0));
}

// Keeps digits and the first ',' only: "-1.234,56" gives digits "1234.56" and returns -1234.56,
// and "1,2,3" gives 1.23. The sign comes only from a leading '-'.
double TNumEdit::valueFromText(const QString &text)
{
    QString digits;
    bool separatorSeen = false;
    for (const QChar c : text) {
        if (c.isDigit()) {
            digits += c;
        } else if (c == Separator && !separatorSeen) {
            separatorSeen = true;
            digits += QLatin1Char('.');
        }
    }
    // An empty text or a lone ',' reads as 0.
    if (digits.isEmpty() || digits == QLatin1String("."))
        return 0;
    const double v = digits.toDouble();
    return text.trimmed().startsWith(QLatin1Char('-')) ? -v : v;
}

QString TNumEdit::editText(double value) const
{
    return Fmt::number(value, m_decimals, false);
}

QString TNumEdit::displayText_(double value) const
{
    return Fmt::number(value, m_decimals, m_showSeparator);
}

double TNumEdit::Value() const
{
    return valueFromText(text());
}

void TNumEdit::setValue(double value)
{
    setText(hasFocus() ? editText(value) : displayText_(value));
}

void TNumEdit::setDecimals(int decimals)
{
    // The value is read before Decimals changes, so it is rewritten with the new count of
    // decimals.
    const double v = Value();
    m_decimals = qMax(0, decimals);
    setValue(v);
}

void TNumEdit::setShowSeparator(bool show)
{
    const double v = Value();
    m_showSeparator = show;
    setValue(v);
}

void TNumEdit::refusedKey()
{
    QApplication::beep();
}

void TNumEdit::focusInEvent(QFocusEvent *event)
{
    // The value is read from the formatted text before it is replaced; grouping characters other
    // than ',' are not digits and drop out.
    const double v = Value();
    QLineEdit::focusInEvent(event);
    setText(editText(v));
    selectAll();
    // a click into the edit must not undo the selection
    m_selectOnClick = event->reason() == Qt::MouseFocusReason;
}

void TNumEdit::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    // The mouse press that brought the focus would place the cursor and clear the selection, so
    // the selection is redone once; the flag is reset and later clicks place the cursor normally.
    if (m_selectOnClick) {
        m_selectOnClick = false;
        selectAll();
    }
}

void TNumEdit::focusOutEvent(QFocusEvent *event)
{
    const double v = Value();
    QLineEdit::focusOutEvent(event);
    m_selectOnClick = false;
    // A range applies only when MinValue or MaxValue is non-zero; a focus loss to a popup such as
    // a context menu is not checked.
    if (rangeSet() && (v > m_max || v < m_min) && event->reason() != Qt::PopupFocusReason) {
        if (isSignalConnected(QMetaMethod::fromSignal(&TNumEdit::OnOutOfRange)))
            emit OnOutOfRange();
        else
            QApplication::beep();
        // The edit form stays because the focus is about to return for correction.
        setText(editText(v));
        // the value stays to be corrected: the focus comes back
        QTimer::singleShot(0, this, [this] {
            setFocus(Qt::OtherFocusReason);
            selectAll();
        });
        return;
    }
    setText(displayText_(v));
}

void TNumEdit::keyPressEvent(QKeyEvent *event)
{
    const QString t = event->text();
    // Keys with Ctrl, Alt or Meta, and keys without printable text, go to QLineEdit unchanged.
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!plain || t.isEmpty() || !t[0].isPrint()) {
        QLineEdit::keyPressEvent(event); // editing and navigation keys
        return;
    }
    const QChar c = t[0];
    QString s = text();
    int pos = cursorPosition();
    const bool wholeSelected = hasSelectedText() && selectedText() == s;

    // Both ',' and '.' insert the separator; with 0 decimals they are refused.
    if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
        if (m_decimals == 0) {
            refusedKey();
            return;
        }
        if (hasSelectedText()) {
            pos = selectionStart();
            s.remove(pos, selectedText().size());
        }
        // When a separator is already there the key only moves the cursor past it, so the text
        // never holds two.
        const int sep = s.indexOf(Separator);
        if (sep >= 0) {
            setText(s);
            setCursorPosition(sep + 1);
            return;
        }
        s.insert(pos, Separator);
        // digits beyond Decimals after the separator are cut
        const int newSep = pos;
        // Digits past Decimals are cut: typing ',' after the first digit of "12345" with 2
        // decimals gives "1,2345", which becomes "1,23".
        if (s.size() - newSep - 1 > m_decimals)
            s.truncate(newSep + 1 + m_decimals);
        setText(s);
        setCursorPosition(newSep + 1);
        return;
    }

    if (c == QLatin1Char('-')) {
        // '-' over a fully selected text starts a new negative entry; otherwise it toggles the
        // leading sign and shifts the cursor by one.
        if (wholeSelected) {
            setText(QStringLiteral("-"));
            setCursorPosition(1);
            return;
        }
        if (s.startsWith(QLatin1Char('-'))) {
            s.remove(0, 1);
            pos = qMax(0, pos - 1);
        } else {
            s.prepend(QLatin1Char('-'));
            pos += 1;
        }
        setText(s);
        setCursorPosition(pos);
        return;
    }

    if (c.isDigit()) {
        if (hasSelectedText()) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        const int sep = s.indexOf(Separator);
        // With all decimal places filled, a digit typed inside them overwrites: "1,23" with the
        // cursor after ',' and '5' typed gives "1,523", then "1,52". At the end of the text it is
        // refused.
        if (sep >= 0 && pos > sep && s.size() - sep - 1 >= m_decimals) {
            if (pos >= s.size()) {
                refusedKey();
                return;
            }
            // full decimals: the digit overwrites by dropping the last one
            s.insert(pos, c);
            s.chop(1);
            setText(s);
            setCursorPosition(pos + 1);
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }

    // Any other printable character, letters included, is refused with a beep.
    refusedKey();
}
