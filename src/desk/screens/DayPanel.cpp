/*
 * A clickable frame showing a weekday caption, a date and a count, which emits clicked(this) on a
 * left click released inside it, or on Space or Enter. The frame shadow gives feedback: sunken
 * while pressed, raised on hover or focus, plain otherwise. Marked panels are never raised.
 * restyle sets every colour through palettes, and setCount and setMarked call it after changing
 * their state.
 */
#include "desk/screens/DayPanel.h"
#include "rules/colors.h"
#include "desk/desklogic.h"
#include "frame/format.h"

#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

DayPanel::DayPanel(int tag, const QString &caption, QWidget *parent)
    : QFrame(parent), m_tag(tag)
{
    static const char *names[] = {"Domingo", "Segunda", "Terca", "Quarta", "Quinta", "Sexta", "Sabado"};
    // The tag chooses the object-name suffix and is clamped to 1..7, so tag 1 gives "pnlDomingo"
    // and any tag above 7 gives the "Sabado" names.
    const QString suffix = QLatin1String(names[qBound(1, tag, 7) - 1]);
    setObjectName(QStringLiteral("pnl") + suffix);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Plain);
    setLineWidth(2);
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus); // reached by Tab, chosen with Space or Enter
    m_caption = new QLabel(caption, this);
    m_date = new QLabel(this);
    m_date->setObjectName(QStringLiteral("lblDiaSemana") + suffix);
    m_count = new QLabel(QStringLiteral("0"), this);
    m_count->setObjectName(QStringLiteral("lblQtdeAtendimento") + suffix);
    for (QLabel *l : {m_caption, m_date, m_count}) {
        l->setAlignment(Qt::AlignCenter);
        l->setAutoFillBackground(true); // clicks on a label propagate to the panel
    }
    QFont big = m_count->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    m_count->setFont(big);
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(3, 3, 3, 3);
    lay->setSpacing(1);
    lay->addWidget(m_caption);
    lay->addWidget(m_date);
    lay->addWidget(m_count, 1);
    setMinimumSize(96, 78);
    restyle();
}

QDate DayPanel::date() const
{
    // The date is kept only as label text, so it is parsed back from what setDate wrote with
    // Fmt::date.
    return Fmt::parseDate(m_date->text());
}

void DayPanel::setDate(const QDate &d)
{
    m_date->setText(Fmt::date(d));
}

void DayPanel::setCount(double count)
{
    m_countValue = count;
    // Shown with no decimals, so 2.6 displays as "3"; the exact value stays in m_countValue for
    // count() and the count colour.
    m_count->setText(QString::number(count, 'f', 0));
    restyle();
}

void DayPanel::setMarked(bool marked)
{
    m_marked = marked;
    // Marking flattens a raised hover or focus shadow; unmarking leaves the shadow as it is until
    // the next hover, focus or leave event.
    if (marked)
        setFrameShadow(QFrame::Plain);
    restyle();
}

static void paint(QWidget *w, const QColor &bg, const QColor &fg)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, bg);
    p.setColor(QPalette::WindowText, fg);
    w->setPalette(p);
}

void DayPanel::restyle()
{
    const QColor inner = m_marked ? bgrColor(0x80FFFF) : QColor(Qt::white);
    paint(this, m_marked ? QColor(Qt::blue) : QColor(Qt::black), Qt::white);
    paint(m_caption, inner, Qt::black);
    paint(m_date, inner, Qt::black);
    // An unmarked panel takes its count colour from DeskLogic::countColor for the value; a marked
    // panel shows the count in blue whatever its value.
    const QColor countText = m_marked ? QColor(Qt::blue) : DeskLogic::countColor(m_countValue);
    paint(m_count, inner, countText);
}

void DayPanel::mousePressEvent(QMouseEvent *event)
{
    if (isEnabled() && event->button() == Qt::LeftButton)
        setFrameShadow(QFrame::Sunken);
    QFrame::mousePressEvent(event);
}

void DayPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the panel emits nothing, so dragging off the panel cancels the click.
    if (isEnabled() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked(this);
    QFrame::mouseReleaseEvent(event);
}

void DayPanel::enterEvent(QEnterEvent *event)
{
    if (isEnabled() && !m_marked)
        setFrameShadow(QFrame::Raised);
    QFrame::enterEvent(event);
}

void DayPanel::leaveEvent(QEvent *event)
{
    // The shadow stays raised after the mouse leaves only when the panel still has focus and is
    // not marked.
    setFrameShadow(hasFocus() && !m_marked ? QFrame::Raised : QFrame::Plain);
    QFrame::leaveEvent(event);
}

void DayPanel::keyPressEvent(QKeyEvent *event)
{
    const int k = event->key();
    if (isEnabled() && (k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter)) {
        emit clicked(this);
        // The base handler is skipped, so the accepted key does not also reach the parent dialog.
        return;
    }
    QFrame::keyPressEvent(event);
}

void DayPanel::focusInEvent(QFocusEvent *event)
{
    if (!m_marked)
        setFrameShadow(QFrame::Raised);
    QFrame::focusInEvent(event);
}

void DayPanel::focusOutEvent(QFocusEvent *event)
{
    // Keeps the hover shadow while the mouse is still over the panel.
    if (!underMouse())
        setFrameShadow(QFrame::Plain);
    QFrame::focusOutEvent(event);
}
