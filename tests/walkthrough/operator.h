#pragma once
// What an operator does with the windows: find them by object name or by the text
// they show, press keys where the focus is, click, read and answer message boxes.
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <QWidget>

namespace Operator {

// The visible top-level window of that object name.
inline QWidget *window(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == name)
            return w;
    return nullptr;
}

// The window the keyboard talks to: the modal one on top, else the active one.
inline QWidget *front()
{
    if (QWidget *m = QApplication::activeModalWidget())
        return m;
    return QApplication::activeWindow();
}

template <typename T = QWidget>
T *child(QWidget *in, const QString &name)
{
    return in ? in->findChild<T *>(name) : nullptr;
}

inline QString plain(QString text)
{
    return text.remove(QLatin1Char('&')).simplified();
}

// A visible button of the window whose caption reads the text ("&" ignored).
inline QAbstractButton *button(QWidget *in, const QString &text)
{
    if (!in)
        return nullptr;
    for (QAbstractButton *b : in->findChildren<QAbstractButton *>())
        if (b->isVisible() && plain(b->text()) == plain(text))
            return b;
    return nullptr;
}

inline QMessageBox *box()
{
    auto *b = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    return b && b->isVisible() ? b : nullptr;
}

inline bool boxSays(const QString &text)
{
    QMessageBox *b = box();
    return b && b->text().contains(text);
}

// Keys go to the widget with the focus, as a keyboard's do.
inline QWidget *focused()
{
    if (QWidget *f = QApplication::focusWidget())
        return f;
    return front();
}
inline void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    if (QWidget *w = focused())
        QTest::keyClick(w, k, mods);
}
// Typed text, accented letters too (as a keyboard layout sends them: the text, no key code).
inline void type(const QString &text)
{
    for (const QChar ch : text) {
        QWidget *w = focused();
        if (!w)
            return;
        if (ch.unicode() < 0x80) {
            QTest::keyClick(w, char(ch.unicode()));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}
// An "&" shortcut of the front window.
inline void shortcut(char letter)
{
    if (QWidget *w = focused())
        QTest::keyClick(w, letter, Qt::AltModifier);
}

// A click brings its window to the front, as the window manager does.
inline void activate(QWidget *w)
{
    if (!w)
        return;
    w->window()->activateWindow();
    if (w->window() != QApplication::activeWindow())
        QApplication::setActiveWindow(w->window());
}
inline void click(QWidget *w)
{
    if (!w)
        return;
    activate(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// The grid's table as the operator reads it.
inline QTableView *gridView(QWidget *grid)
{
    return grid ? grid->findChild<QTableView *>(QStringLiteral("view")) : nullptr;
}
inline int rows(QWidget *grid)
{
    QTableView *v = gridView(grid);
    return v && v->model() ? v->model()->rowCount() : -1;
}
inline int column(QWidget *grid, const QString &caption)
{
    QTableView *v = gridView(grid);
    if (!v || !v->model())
        return -1;
    for (int c = 0; c < v->model()->columnCount(); ++c)
        if (!v->isColumnHidden(c) && plain(v->model()->headerData(c, Qt::Horizontal).toString()) == plain(caption))
            return c;
    return -1;
}
inline QString cell(QWidget *grid, int row, const QString &caption)
{
    QTableView *v = gridView(grid);
    const int c = column(grid, caption);
    if (!v || c < 0 || row < 0 || row >= v->model()->rowCount())
        return {};
    return v->model()->index(row, c).data().toString();
}
inline int currentRow(QWidget *grid)
{
    QTableView *v = gridView(grid);
    return v ? v->currentIndex().row() : -1;
}
// Clicks the row's cell in that column.
inline void clickCell(QWidget *grid, int row, const QString &caption)
{
    QTableView *v = gridView(grid);
    const int c = column(grid, caption);
    if (!v || c < 0)
        return;
    const QModelIndex i = v->model()->index(row, c);
    activate(v);
    v->scrollTo(i);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
}
inline int findRow(QWidget *grid, const QString &caption, const QString &text)
{
    for (int r = 0; r < rows(grid); ++r)
        if (cell(grid, r, caption) == text)
            return r;
    return -1;
}

} // namespace Operator
