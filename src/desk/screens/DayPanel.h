#pragma once
#include <QDate>
#include <QFrame>

class QLabel;

// One day of the desk's week strip: weekday caption, date and schedule count.
class DayPanel : public QFrame {
    Q_OBJECT
public:
    DayPanel(int tag, const QString &caption, QWidget *parent = nullptr);

    int tag() const { return m_tag; }
    QLabel *dateLabel() const { return m_date; }
    QLabel *countLabel() const { return m_count; }
    QDate date() const; // read back from the date label; invalid when unreadable
    void setDate(const QDate &d);
    void setCount(double count);
    double count() const { return m_countValue; }
    bool isMarked() const { return m_marked; }
    // Selected: blue with light yellow inner areas; otherwise black with white ones.
    void setMarked(bool marked);

signals:
    void clicked(DayPanel *panel);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void restyle();

    int m_tag;
    QLabel *m_caption;
    QLabel *m_date;
    QLabel *m_count;
    double m_countValue = 0;
    bool m_marked = false;
};
