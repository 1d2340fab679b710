/*
 * Builds the telemarketing desk's main window: a tab control with a Clients page and a My Sales
 * page, and a status bar showing the session user and company. It emits closed only when a close
 * is accepted.
 */
#include "desk/TF_Telemarketing.h"

#include "frame/errors.h"
#include "frame/helpers.h"

#include <QCloseEvent>
#include <QStatusBar>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

// Global reference; null until some code assigns it.
TF_Telemarketing *F_Telemarketing = nullptr;

TF_Telemarketing::TF_Telemarketing(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("F_Telemarketing"));
    setWindowTitle(QStringLiteral("Telemarketing"));
    resize(1280, 800);
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl"));
    auto *clientes = new QWidget(tabs);
    clientes->setObjectName(QStringLiteral("tsClientes"));
    auto *vendas = new QWidget(tabs);
    vendas->setObjectName(QStringLiteral("tsMinhasVendas"));
    tabs->addTab(clientes, QStringLiteral("&Clientes"));
    tabs->addTab(vendas, QStringLiteral("&Minhas Vendas"));
    setCentralWidget(tabs);
    try {
        // RetornaUsuario or RetornaEmpresa throws TmError when there is no session; the window is
        // still built, without the message.
        statusBar()->showMessage(QStringLiteral("Usuário: %1    Empresa: %2")
                                     .arg(RetornaUsuario(), RetornaEmpresa().toString()));
    } catch (const TmError &) {
        // no connection (screens built in tests without a database)
    }
}

void TF_Telemarketing::closeEvent(QCloseEvent *event)
{
    // The base handler decides acceptance, so closed is not emitted for a close that was refused.
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}
