/*
 * Builds and drives the Contatos form, which edits one entity's contact data held by an
 * EntityContacts object. One DataBinder ties the e-mail, contact memo, phone, fax and mobile
 * fields to cdsEntidade. A second one ties the type combo and the DDI, DDD and number edits to
 * CDS_Telefones, the table the grid shows, and a TsgDataControl wires the include and delete
 * buttons to that table. FormShow opens the data for id_entidade and refreshes both binders, so
 * id_entidade must be set before the form is shown. Closing flushes and writes a phone still being
 * edited, while Gravar flushes and writes the entity fields and then closes.
 */
#include "followup/screens/TF_TelemarketingTelefoneEntidade.h"

#include "controls/DataGrid.h"
#include "controls/TsgDataControl.h"
#include "controls/databinder.h"
#include "controls/dialogs.h"
#include "controls/gridstyle.h"
#include "dataset/dataset.h"
#include "followup/contacts.h"
#include "frame/session.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TF_TelemarketingTelefoneEntidade::TF_TelemarketingTelefoneEntidade(QWidget *parent)
    : TCF_Single_Form7(parent), m_contacts(new EntityContacts(this)), m_controle(new TsgDataControl(this))
{
    setObjectName(QStringLiteral("F_TelemarketingTelefoneEntidade"));
    setWindowTitle(QStringLiteral("Contatos"));
    // "&Gravar" first, "&Sair" right after it
    B_Gravar = new QToolButton(ToolBar1);
    B_Gravar->setObjectName(QStringLiteral("B_Gravar"));
    B_Gravar->setText(QStringLiteral("&Gravar"));
    B_Gravar->setToolTip(QStringLiteral("Gravar e Fechar"));
    B_Gravar->setFixedSize(70, 26);
    B_Gravar->setAutoRaise(true);
    // Inserting before the toolbar's first action puts Gravar at the front; on an empty toolbar
    // actions().value(0) is a null action, and Qt then appends the widget.
    ToolBar1->insertWidget(ToolBar1->actions().value(0), B_Gravar);
    Dialogs::connectGuarded(B_Gravar, &QToolButton::clicked, this, [this] { B_GravarClick(); });

    auto *v = new QVBoxLayout(ClientArea);
    auto *f = new QFormLayout;
    m_entidade = new DataBinder(m_contacts->cdsEntidade, this);
    // Creates a line edit on ClientArea, binds it to a cdsEntidade field and adds it as a labelled
    // form row; it captures f by reference, so it is only usable inside this constructor.
    auto edit = [&](const QString &name, const QString &caption, const QString &field) {
        auto *e = new QLineEdit(ClientArea);
        e->setObjectName(name);
        m_entidade->bindEdit(e, field);
        f->addRow(caption, e);
        return e;
    };
    edtEmail = edit(QStringLiteral("edtEmail"), QStringLiteral("E-mail"), QStringLiteral("E_MAIL"));
    // The memo is bound with bindMemo rather than through edit because it is a QPlainTextEdit; it
    // is added here to keep it between the e-mail and phone rows.
    memContato = new QPlainTextEdit(ClientArea);
    memContato->setObjectName(QStringLiteral("memContato"));
    memContato->setMaximumHeight(60);
    m_entidade->bindMemo(memContato, QStringLiteral("CONTATO"));
    f->addRow(QStringLiteral("Contato"), memContato);
    edtTelefone = edit(QStringLiteral("edtTelefone"), QStringLiteral("Telefone"), QStringLiteral("FONE"));
    edtFax = edit(QStringLiteral("edtFax"), QStringLiteral("FAX"), QStringLiteral("FAX"));
    edtCelular = edit(QStringLiteral("edtCelular"), QStringLiteral("Celular"), QStringLiteral("CELULAR"));
    v->addLayout(f);

    // The whole phone list, with its buttons, grid and edit row, sits in this one container so
    // FormShow can hide it as a unit.
    m_telefones = new QWidget(ClientArea);
    auto *tv = new QVBoxLayout(m_telefones);
    tv->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QHBoxLayout;
    b_adiciona = new QPushButton(QStringLiteral("Incluir Novo Registro"), m_telefones);
    b_adiciona->setObjectName(QStringLiteral("b_adiciona"));
    b_exclui = new QPushButton(QStringLiteral("Excluir Registro"), m_telefones);
    b_exclui->setObjectName(QStringLiteral("b_exclui"));
    buttons->addWidget(b_adiciona);
    buttons->addWidget(b_exclui);
    buttons->addStretch(1);
    tv->addLayout(buttons);
    DataSet *t = m_contacts->CDS_Telefones;
    gridTelefones = new DataGrid(m_telefones);
    gridTelefones->setObjectName(QStringLiteral("gridTelefones"));
    gridTelefones->setDataSet(t);
    // The default grid style is applied only when Global_Library is set.
    if (Global_Library)
        gridTelefones->applyStyleSheet(GridStyles::Default());
    gridTelefones->addColumn(QStringLiteral("DESCRICAO_TIPO"), QStringLiteral("Tipo"), 110);
    gridTelefones->addColumn(QStringLiteral("DDI"), QStringLiteral("DDI"), 50);
    gridTelefones->addColumn(QStringLiteral("DDD"), QStringLiteral("DDD"), 50);
    gridTelefones->addColumn(QStringLiteral("NUMERO_TELEFONE"), QStringLiteral("Número"), 150);
    tv->addWidget(gridTelefones, 1);
    // the current phone is edited here; it is written when posted
    auto *row = new QHBoxLayout;
    // This binder uses the same dataset as the grid, so the combo and the three edits show and
    // edit the grid's current phone.
    m_telefone = new DataBinder(t, this);
    cbTipo = new QComboBox(m_telefones);
    cbTipo->setObjectName(QStringLiteral("cbTipo"));
    cbTipo->addItems(EntityContacts::descricoesTipo());
    m_telefone->bindCombo(cbTipo, QStringLiteral("DESCRICAO_TIPO"));
    // Like edit, but the widget goes into the phone row with a capped width, and placing it in a
    // layout is left to the caller.
    auto phoneEdit = [&](const QString &name, const QString &field, int width) {
        auto *e = new QLineEdit(m_telefones);
        e->setObjectName(name);
        e->setMaximumWidth(width);
        m_telefone->bindEdit(e, field);
        return e;
    };
    edtDdi = phoneEdit(QStringLiteral("edtDdi"), QStringLiteral("DDI"), 50);
    edtDdd = phoneEdit(QStringLiteral("edtDdd"), QStringLiteral("DDD"), 50);
    edtNumero = phoneEdit(QStringLiteral("edtNumero"), QStringLiteral("NUMERO_TELEFONE"), 160);
    row->addWidget(new QLabel(QStringLiteral("Tipo"), m_telefones));
    row->addWidget(cbTipo);
    row->addWidget(new QLabel(QStringLiteral("DDI"), m_telefones));
    row->addWidget(edtDdi);
    row->addWidget(new QLabel(QStringLiteral("DDD"), m_telefones));
    row->addWidget(edtDdd);
    row->addWidget(new QLabel(QStringLiteral("Número"), m_telefones));
    row->addWidget(edtNumero);
    row->addStretch(1);
    tv->addLayout(row);
    v->addWidget(m_telefones, 1);

    m_controle->setMainTable(t);
    // After an insert through b_adiciona, the callback clears the type combo to no selection
    // (index -1) and moves focus to the grid's view.
    m_controle->setButtonPostInsert(b_adiciona, [this] {
        cbTipo->setCurrentIndex(-1);
        gridTelefones->view()->setFocus();
    });
    m_controle->setButtonDelete(b_exclui);
    resize(520, 468);
}

void TF_TelemarketingTelefoneEntidade::FormShow()
{
    Dialogs::guarded([this] {
        const bool telefones = EntityContacts::utilizaTelemarketing();
        // The phones are opened according to the telemarketing flag, and the binders are refreshed
        // only after the open so they read the rows just loaded.
        m_contacts->abre(id_entidade, telefones);
        m_entidade->refresh();
        m_telefone->refresh();
        m_telefones->setVisible(telefones);
        // The width is kept, and the height is 468 with the phone list or 275 when m_telefones is
        // hidden.
        resize(width(), telefones ? 468 : 275);
    });
}

bool TF_TelemarketingTelefoneEntidade::FormCloseQuery()
{
    // a phone still being edited is written on the way out
    return Dialogs::guarded([this] {
        // The phone widgets are flushed into the row before it is written, or values still only
        // typed in the edits would be missed; the value guarded returns decides whether the close
        // goes ahead.
        m_telefone->flush();
        m_contacts->gravaTelefoneEmEdicao();
    });
}

void TF_TelemarketingTelefoneEntidade::B_GravarClick()
{
    // Flushing first moves what was typed in the bound entity edits into cdsEntidade before grava
    // writes it.
    m_entidade->flush();
    m_contacts->grava();
    close();
}
