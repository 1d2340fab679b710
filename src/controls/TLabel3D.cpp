/*
 * Draws a caption three times, in a highlight colour, a shadow colour and the font colour, each
 * offset by the depths, so the text looks raised, sunken or floating. Setters that change the
 * text's size call adjustSize_, which fits the widget to sizeHint when AutoSize is on. Colour and
 * transparency setters only repaint. textFlags combines alignment, word wrap and accelerator
 * handling for both measuring and drawing.
 */
#include "controls/TLabel3D.h"

#include <QPainter>

TLabel3D::TLabel3D(const QString &caption, QWidget *parent)
    : QWidget(parent), m_caption(caption)
{
    adjustSize_();
}

void TLabel3D::setCaption(const QString &caption)
{
    m_caption = caption;
    adjustSize_();
    update();
}

void TLabel3D::setStyle(TLabelStyle style)
{
    if (style == m_style)
        return;
    // Switching between raised and lowered swaps the highlight and shadow colours, which turns the
    // light side into the dark one.
    if ((style == lsRaised && m_style == lsLowered) || (style == lsLowered && m_style == lsRaised))
        std::swap(m_colorHigh, m_colorShadow);
    // Floating sets a deep shadow and no highlight; these depths stay when the style changes
    // again.
    if (style == lsFloating) {
        m_depthShadow = 5;
        m_depthHigh = 0;
    }
    m_style = style;
    adjustSize_();
    update();
}

void TLabel3D::setDepthHigh(int d) { m_depthHigh = qMax(0, d); adjustSize_(); update(); }
void TLabel3D::setDepthShadow(int d) { m_depthShadow = qMax(0, d); adjustSize_(); update(); }
void TLabel3D::setColorHigh(const QColor &c) { m_colorHigh = c; update(); }
void TLabel3D::setColorShadow(const QColor &c) { m_colorShadow = c; update(); }
void TLabel3D::setFontColor(const QColor &c) { m_fontColor = c; update(); }
// Only the horizontal bits are kept here, and setLayout keeps only the vertical ones, so the two
// combine in textFlags without overlap.
void TLabel3D::setAlignment(Qt::Alignment a) { m_alignment = a & Qt::AlignHorizontal_Mask; update(); }
void TLabel3D::setLayout(Qt::Alignment a) { m_layout = a & Qt::AlignVertical_Mask; update(); }
void TLabel3D::setWordWrap(bool on) { m_wordWrap = on; adjustSize_(); update(); }
// No repaint is needed, since only the geometry can change.
void TLabel3D::setAutoSize(bool on) { m_autoSize = on; adjustSize_(); }
void TLabel3D::setShowAccelChar(bool on) { m_showAccelChar = on; adjustSize_(); update(); }
void TLabel3D::setTransparent(bool on) { m_transparent = on; update(); }

int TLabel3D::textFlags() const
{
    int f = int(m_alignment | m_layout);
    if (m_wordWrap)
        f |= Qt::TextWordWrap;
    // Without accelerator display the text is laid out as a single line, and "&" is drawn as it
    // stands.
    f |= m_showAccelChar ? Qt::TextShowMnemonic : Qt::TextSingleLine;
    return f;
}

QSize TLabel3D::sizeHint() const
{
    // An empty caption is measured as one space, so the widget keeps a line's height.
    const QString shown = m_caption.isEmpty() ? QStringLiteral(" ") : m_caption;
    // With word wrap the text is measured against the current width. Otherwise a 10000-pixel-wide
    // rectangle keeps it on one line.
    QRect r = fontMetrics().boundingRect(QRect(0, 0, m_wordWrap ? width() : 10000, 10000), textFlags(), shown);
    return QSize(r.width() + m_depthShadow, r.height() + m_depthShadow);
}

// With AutoSize the control fits its text, keeping the right edge when right-aligned.
void TLabel3D::adjustSize_()
{
    if (!m_autoSize)
        return;
    const QSize s = sizeHint();
    // Right-aligned text keeps its right edge: if the right edge is 99 and the new width 40, x
    // becomes 60.
    if (m_alignment & Qt::AlignRight) {
        const int right = geometry().right();
        setGeometry(right - s.width() + 1, y(), s.width(), s.height());
    } else {
        resize(s);
    }
}

void TLabel3D::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!m_transparent)
        p.fillRect(rect(), palette().color(backgroundRole()));
    // The three texts sit at offsets 0, d, and d minus the shadow depth. With both depths 1 they
    // are at 0, 2 and 1: highlight above left, shadow below right, face between.
    const int d = m_depthHigh + m_depthShadow;
    const QRect base = rect().adjusted(0, 0, -d, -d);
    const int flags = textFlags();
    p.setFont(font());
    p.setPen(m_colorHigh);
    p.drawText(base, flags, m_caption);
    p.setPen(m_colorShadow);
    p.drawText(base.translated(d, d), flags, m_caption);
    p.setPen(isEnabled() ? m_fontColor : palette().color(QPalette::Disabled, QPalette::WindowText));
    p.drawText(base.translated(d - m_depthShadow, d - m_depthShadow), flags, m_caption);
}
