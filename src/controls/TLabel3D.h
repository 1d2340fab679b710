/*
 * Declares the three drawing styles and TLabel3D, whose properties set the caption, style, depths,
 * colours, alignment, wrapping, auto-sizing, accelerator display and background fill of a
 * three-dimensional text label.
 */
#pragma once
#include <QColor>
#include <QWidget>

enum TLabelStyle { lsRaised, lsLowered, lsFloating };

// A caption drawn with a highlight and a shadow so that it looks raised, sunken
// or floating.
class TLabel3D : public QWidget {
    Q_OBJECT
public:
    explicit TLabel3D(const QString &caption = {}, QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);
    TLabelStyle Style() const { return m_style; }
    void setStyle(TLabelStyle style);
    int DepthHigh() const { return m_depthHigh; }
    void setDepthHigh(int d);
    int DepthShadow() const { return m_depthShadow; }
    void setDepthShadow(int d);
    QColor ColorHigh() const { return m_colorHigh; }
    void setColorHigh(const QColor &c);
    QColor ColorShadow() const { return m_colorShadow; }
    void setColorShadow(const QColor &c);
    QColor FontColor() const { return m_fontColor; }
    void setFontColor(const QColor &c);
    Qt::Alignment Alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment a); // horizontal part
    Qt::Alignment Layout() const { return m_layout; }
    void setLayout(Qt::Alignment a); // vertical part
    bool WordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on);
    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool on);
    bool ShowAccelChar() const { return m_showAccelChar; }
    void setShowAccelChar(bool on);
    bool Transparent() const { return m_transparent; }
    void setTransparent(bool on);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int textFlags() const;
    void adjustSize_();

    QString m_caption;
    TLabelStyle m_style = lsRaised;
    // Pixel offset from the highlight copy to the face copy.
    int m_depthHigh = 1;
    // Pixel offset from the face copy to the shadow copy; sizeHint adds it to the text's size.
    int m_depthShadow = 1;
    QColor m_colorHigh = Qt::white;
    QColor m_colorShadow = Qt::black;
    QColor m_fontColor = Qt::gray;
    // Only horizontal alignment bits are kept.
    Qt::Alignment m_alignment = Qt::AlignLeft;
    // Only vertical alignment bits are kept.
    Qt::Alignment m_layout = Qt::AlignTop;
    bool m_wordWrap = false;
    // On by default, so the widget starts fitted to its caption.
    bool m_autoSize = true;
    bool m_showAccelChar = true;
    bool m_transparent = false;
};
