#pragma once
#include <QLineEdit>

// Single-line edit holding a number: typing stays within Decimals decimals, the
// value is shown formatted (pt_BR) when the edit does not have the focus.
class TNumEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(int Decimals READ Decimals WRITE setDecimals)
    Q_PROPERTY(double Value READ Value WRITE setValue)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE setShowSeparator)
    Q_PROPERTY(double MinValue READ MinValue WRITE setMinValue)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE setMaxValue)
public:
    explicit TNumEdit(QWidget *parent = nullptr);

    int Decimals() const { return m_decimals; }
    void setDecimals(int decimals);
    double Value() const;
    void setValue(double value);
    bool ShowSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool show);
    Qt::Alignment Alignment() const { return alignment(); }
    double MinValue() const { return m_min; }
    void setMinValue(double v) { m_min = v; }
    double MaxValue() const { return m_max; }
    void setMaxValue(double v) { m_max = v; }

    // Value read from a text: its digits and first decimal separator, negative
    // when it starts with "-"; 0 when nothing is left.
    static double valueFromText(const QString &text);

signals:
    // The value left the range [MinValue, MaxValue] when the edit lost the focus.
    void OnOutOfRange();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QString editText(double value) const;
    QString displayText_(double value) const;
    void refusedKey();
    bool rangeSet() const { return m_min != 0 || m_max != 0; }

    int m_decimals = 2;
    bool m_showSeparator = true;
    double m_min = 0;
    double m_max = 0;
    bool m_selectOnClick = false;
};
