#pragma once
#include "dataset/field.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <vector>

class DataSet;
class QAction;
class QFrame;
class QMenu;
class QToolBar;
class QToolButton;
class QScrollArea;
class QVBoxLayout;

// Frame of every screen: a white toolbar strip at the top, Enter moving to the
// next control (a grid keeps its own Enter), close queries, and the field
// preparation for saving through a dataset.
class TCF_Global_Form7 : public QDialog {
    Q_OBJECT
public:
    explicit TCF_Global_Form7(QWidget *parent = nullptr);
    ~TCF_Global_Form7() override;

    QWidget *Panel_ToolBar = nullptr;
    QFrame *Bevel_Panel = nullptr;
    QWidget *Panel_TopToolBar = nullptr;
    QToolBar *ToolBar1 = nullptr;
    // Where subclasses put their controls (below the toolbar).
    QWidget *ClientArea = nullptr;

    // A 70 x 26 toolbar button.
    QToolButton *addToolButton(const QString &name, const QString &caption, const QString &hint);

    void SetFlagKey(DataSet &dataSet, const QStringList &keyFields);
    void SetFlagField(DataSet &dataSet, const QStringList &fieldNames, ProviderFlags flags = {});

    // A check run before the screen closes, ahead of the screen's own
    // FormCloseQuery; returning false keeps the screen open.
    void addCloseQuery(const std::function<bool()> &query);

    void done(int result) override;

protected:
    // Enter on a control that is not a grid: return true when handled here;
    // otherwise the focus moves to the next control.
    virtual bool enterPressed(QWidget *focus);
    virtual void FormShow() {}
    virtual bool FormCloseQuery() { return true; }

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

    QMenu *makePopup(const QString &name);
    QAction *addMenuAction(QMenu *menu, const QString &name, const QString &caption, const QKeySequence &shortcut);

private:
    std::vector<std::function<bool()>> m_closeQueries;
    void fitToScreen(const QSize &available);

    bool m_centred = false;
    QScrollArea *m_scroll = nullptr;
};

// Screen with "&Sair" and a pop-up menu with "Localizar" (F9), "Limpar Filtro"
// (F10) and "&Sair" (Ctrl+F4); the two filter items show only when the screen
// has a filter component.
class TCF_Single_Form7 : public TCF_Global_Form7 {
    Q_OBJECT
public:
    explicit TCF_Single_Form7(QWidget *parent = nullptr);

    QToolButton *B_Sair = nullptr;
    QMenu *Main_PopupMenu = nullptr;
    QAction *Localizar = nullptr;
    QAction *LimparFiltro = nullptr;
    QAction *Sair = nullptr;
};

// Dialog with "&OK" and "&Cancela"; subclasses check before calling accept().
class TCF_Dialog_Form7 : public TCF_Global_Form7 {
    Q_OBJECT
public:
    explicit TCF_Dialog_Form7(QWidget *parent = nullptr);

    QToolButton *B_OK = nullptr;
    QToolButton *B_Cancela = nullptr;
};

// Detail screen with "&Novo", "&Grava" and "&Sair" and two pop-up menus: the
// screen's ("&Novo" Ins, "&Grava" Ctrl+S, "&Sair" Ctrl+F4) and the grid's
// ("&Adiciona" Ctrl+Ins, "&Modifica" Ctrl+Enter, "&Exclui" Ctrl+Del), whose
// items subclasses connect to their record buttons.
class TCF_DetailGrid7 : public TCF_Global_Form7 {
    Q_OBJECT
public:
    explicit TCF_DetailGrid7(QWidget *parent = nullptr);

    QToolButton *B_Novo = nullptr;
    QToolButton *B_Grava = nullptr;
    QToolButton *B_Sair = nullptr;
    QMenu *Main_PopupMenu = nullptr;
    QMenu *Grid_PopupMenu = nullptr;
    QAction *Novo = nullptr;
    QAction *Grava = nullptr;
    QAction *Sair = nullptr;
    QAction *Adiciona = nullptr;
    QAction *Modifica = nullptr;
    QAction *Exclui = nullptr;
};
