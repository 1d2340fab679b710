/*
 * Ends a telemarketing call or records an occurrence in a dialog whose rules and data sets live in
 * FinishAttendance (logic). FormShow copies finalizar and sequencial_pedido into logic, fills the
 * widgets from its data sets and proposes a schedule date. Choosing a type runs
 * DBLookupComboBox1CloseUp, which shows the schedule box only for types that require one. entry()
 * gathers the widgets into a FinishAttendance::Entry: B_OKClick passes it to logic.confirma, and
 * registrar_ocorrencia passes it to logic.registrar_ocorrencia without showing the dialog. The
 * type combo lists the occurrence rows in order, so a combo index is also used as a record
 * position.
 */
#include "desk/screens/TF_TelemarketingFinalizar.h"

#include "controls/dialogs.h"
#include "dataset/dataset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

TF_TelemarketingFinalizar::TF_TelemarketingFinalizar(AttendanceContext &context, double empresa, QWidget *parent)
    : TCF_Dialog_Form7(parent), logic(context, empresa)
{
    setObjectName(QStringLiteral("F_TelemarketingFinalizar"));
    setWindowTitle(QStringLiteral("Registrar Ocorrência"));
    // Without the close button the dialog ends only through OK or Cancel, and each of them sets
    // finalizar.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint);

    auto *lay = new QGridLayout(ClientArea);
    lay->setContentsMargins(10, 8, 10, 8);
    lay->addWidget(new QLabel(QStringLiteral("Ocorrência"), ClientArea), 0, 0);
    DBLookupComboBox1 = new QComboBox(ClientArea);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setMinimumWidth(300);
    lay->addWidget(DBLookupComboBox1, 1, 0);

    auto *chamada = new QGroupBox(QStringLiteral("Chamada"), ClientArea);
    auto *ch = new QHBoxLayout(chamada);
    rbAtiva = new QRadioButton(QStringLiteral("Ativa"), chamada);
    rbPassiva = new QRadioButton(QStringLiteral("Passiva"), chamada);
    rbPassiva->setChecked(true);
    ch->addWidget(rbAtiva);
    ch->addWidget(rbPassiva);
    lay->addWidget(chamada, 0, 1, 2, 1);

    lay->addWidget(new QLabel(QStringLiteral("Observações"), ClientArea), 2, 0);
    Memo1 = new QPlainTextEdit(ClientArea);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setTabChangesFocus(true);
    Memo1->setFixedHeight(80);
    lay->addWidget(Memo1, 3, 0, 1, 2);

    GroupBox1 = new QGroupBox(QStringLiteral("Agendamento"), ClientArea);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *ag = new QGridLayout(GroupBox1);
    ag->addWidget(new QLabel(QStringLiteral("Data"), GroupBox1), 0, 0);
    cxDBDateEdit1 = new QDateEdit(GroupBox1);
    cxDBDateEdit1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cxDBDateEdit1->setCalendarPopup(true);
    edthora = new QTimeEdit(GroupBox1);
    edthora->setDisplayFormat(QStringLiteral("HH:mm"));
    ag->addWidget(cxDBDateEdit1, 1, 0);
    ag->addWidget(edthora, 1, 1);
    ag->setColumnStretch(2, 1);
    lay->addWidget(GroupBox1, 4, 0, 1, 2);

    auto *contato = new QGridLayout;
    contato->addWidget(new QLabel(QStringLiteral("Contato"), ClientArea), 0, 0);
    contato->addWidget(new QLabel(QStringLiteral("Telefone"), ClientArea), 0, 1);
    ComboBox1 = new QComboBox(ClientArea);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    cxLookupComboBox1 = new QComboBox(ClientArea);
    cxLookupComboBox1->setObjectName(QStringLiteral("cxLookupComboBox1"));
    cxLookupComboBox1->setEditable(true);
    cxLookupComboBox1->setInsertPolicy(QComboBox::NoInsert);
    // The phone list shows the number and its kind in two columns with a header. The combo's text
    // comes from model column 0, so entry() reads the number.
    auto *phones = new QStandardItemModel(0, 2, cxLookupComboBox1);
    phones->setHorizontalHeaderLabels({QStringLiteral("Telefone"), QStringLiteral("Tipo")});
    auto *view = new QTreeView(cxLookupComboBox1);
    view->setRootIsDecorated(false);
    view->header()->setVisible(true);
    cxLookupComboBox1->setModel(phones);
    cxLookupComboBox1->setView(view);
    contato->addWidget(ComboBox1, 1, 0);
    contato->addWidget(cxLookupComboBox1, 1, 1);
    lay->addLayout(contato, 5, 0, 1, 2);

    pnlFinalizarVendaSemFecharPedido = new QWidget(ClientArea);
    auto *pnl = new QHBoxLayout(pnlFinalizarVendaSemFecharPedido);
    pnl->setContentsMargins(0, 0, 0, 0);
    ckbFinalizarVendaSemFecharPedido = new QCheckBox(QStringLiteral("Finalizar Venda sem Fechar Pedido"),
                                                     pnlFinalizarVendaSemFecharPedido);
    pnl->addWidget(ckbFinalizarVendaSemFecharPedido);
    lay->addWidget(pnlFinalizarVendaSemFecharPedido, 6, 0, 1, 2);

    connect(DBLookupComboBox1, QOverload<int>::of(&QComboBox::activated), this,
            [this] { Dialogs::guarded([this] { DBLookupComboBox1CloseUp(); }); });
    // The base form's own handlers are removed first, so a click runs only the handler connected
    // below. Without this, OK and Cancel would also trigger the base behaviour.
    disconnect(B_OK, nullptr, this, nullptr);
    connect(B_OK, &QToolButton::clicked, this, [this] { Dialogs::guarded([this] { B_OKClick(); }); });
    disconnect(B_Cancela, nullptr, this, nullptr);
    connect(B_Cancela, &QToolButton::clicked, this, [this] {
        // Clearing finalizar lets the opener read false after a cancel.
        finalizar = false;
        reject();
    });
}

void TF_TelemarketingFinalizar::inicializa_formulario()
{
    // Runs first because the contact and phone lists below are read from the data sets it leaves.
    logic.inicializa_formulario();
    ComboBox1->clear();
    DataSet *c = logic.Q_Contato;
    for (int r = 0; r < c->recordCount(); ++r)
        ComboBox1->addItem(c->rowValue(r, 0).toString().toUpper());
    // Clears the edit text so no contact starts selected even when the list has entries.
    ComboBox1->setEditText(QString());
    auto *phones = static_cast<QStandardItemModel *>(cxLookupComboBox1->model());
    phones->removeRows(0, phones->rowCount());
    DataSet *t = logic.Q_Telefones;
    for (int r = 0; r < t->recordCount(); ++r)
        phones->appendRow({new QStandardItem(t->rowValue(r, 0).toString()), new QStandardItem(t->rowValue(r, 1).toString())});
    // the list opens as wide as its numbers and kinds, wider than the box if need be
    if (auto *list = qobject_cast<QTreeView *>(cxLookupComboBox1->view())) {
        list->header()->resizeSections(QHeaderView::ResizeToContents);
        // The popup is widened to fit both columns. Example: a header of 250 and a frame of 1 give
        // 250 + 2 + 4 = 256.
        list->setMinimumWidth(list->header()->length() + 2 * list->frameWidth() + 4);
    }
    cxLookupComboBox1->setEditText(QString());
    Memo1->clear();
    ckbFinalizarVendaSemFecharPedido->setChecked(false);
}

void TF_TelemarketingFinalizar::showSchedule(bool visible)
{
    GroupBox1->setVisible(visible);
    adjustSize();
}

void TF_TelemarketingFinalizar::FormShow()
{
    logic.finalizar = finalizar;
    logic.sequencial_pedido = sequencial_pedido;
    inicializa_formulario();
    // Hidden first, so the register mode never shows the panel. In finish mode it appears only
    // when permiteFinalizarVendaSemFecharPedido returns exactly 1.
    pnlFinalizarVendaSemFecharPedido->hide();
    if (finalizar) {
        setWindowTitle(QStringLiteral("Finalizar"));
        pnlFinalizarVendaSemFecharPedido->setVisible(logic.permiteFinalizarVendaSemFecharPedido() == 1);
    } else {
        setWindowTitle(QStringLiteral("Registrar Ocorrência"));
    }
    DBLookupComboBox1->setEnabled(true);
    Memo1->setEnabled(true);
    logic.abreOcorrencias();
    DBLookupComboBox1->clear();
    DataSet *o = logic.CDS_Ocorrencia;
    // Descriptions are added row by row in record order, which keeps combo index r on record r.
    const int descricao = o->fieldByName(QStringLiteral("DESCRICAO"))->index();
    for (int r = 0; r < o->recordCount(); ++r)
        DBLookupComboBox1->addItem(o->rowValue(r, descricao).toString());
    o->first();
    // An empty list leaves no selection (-1). DBLookupComboBox1CloseUp then treats that as no type
    // and hides the schedule.
    DBLookupComboBox1->setCurrentIndex(o->isEmpty() ? -1 : 0);
    if (!o->isEmpty()) {
        // The first record's DATA is the starting schedule. It is replaced below when a type is
        // selected.
        const QDateTime data = o->value(QStringLiteral("DATA")).toDateTime();
        cxDBDateEdit1->setDate(data.date());
        edthora->setTime(data.time());
    }
    // Runs the same code as picking a type, so the schedule's visibility and date follow the first
    // type.
    DBLookupComboBox1CloseUp();
    // whatever the type, the next call is the one the ERP proposes
    if (DBLookupComboBox1->currentIndex() >= 0 && DBLookupComboBox1->isEnabled()) {
        // Moves the record back to the combo's row before propoeDataAgenda reads it, since the
        // close-up code may have left it elsewhere.
        o->moveTo(DBLookupComboBox1->currentIndex());
        const QDateTime data = logic.propoeDataAgenda();
        cxDBDateEdit1->setDate(data.date());
        edthora->setTime(data.time());
    }
    DBLookupComboBox1->setFocus();
}

bool TF_TelemarketingFinalizar::selecionaOcorrencia(double tipo)
{
    DataSet *o = logic.CDS_Ocorrencia;
    if (!o->isActive())
        logic.abreOcorrencias();
    // locate moves the current record; when the type is not listed, nothing else changes.
    if (!o->locate(QStringLiteral("ID_TIPO_OCORRENCIA"), tipo))
        return false;
    // setCurrentIndex does not emit activated, so DBLookupComboBox1CloseUp does not run here.
    // Before the combo is filled, only the logic's proposal is made.
    if (DBLookupComboBox1->count() > o->recNo())
        DBLookupComboBox1->setCurrentIndex(o->recNo());
    else
        logic.propoeDataAgenda();
    return true;
}

void TF_TelemarketingFinalizar::DBLookupComboBox1CloseUp()
{
    DataSet *o = logic.CDS_Ocorrencia;
    const int index = DBLookupComboBox1->currentIndex();
    // No selection, a disabled combo, or a closed or empty list all hide the schedule and leave
    // contact and phone editable.
    if (index < 0 || !DBLookupComboBox1->isEnabled() || !o->isActive() || o->isEmpty()) {
        showSchedule(false);
        ComboBox1->setEnabled(true);
        cxLookupComboBox1->setEnabled(true);
        return;
    }
    o->moveTo(index);
    if (o->value(QStringLiteral("EXIGE_AGENDAMENTO")).toInt() != 1) {
        // A type that needs no schedule resets the form. This clears the contacts' edit text, any
        // notes typed so far and the sell-without-closing option.
        inicializa_formulario();
        ComboBox1->setEnabled(true);
        cxLookupComboBox1->setEnabled(true);
        showSchedule(false);
        return;
    }
    // The schedule date and time come from the logic for this type's id and fill both editors.
    const QDateTime data = logic.retorna_data_agendamento(o->value(QStringLiteral("ID_TIPO_OCORRENCIA")).toDouble());
    cxDBDateEdit1->setDate(data.date());
    edthora->setTime(data.time());
    ComboBox1->setEnabled(true);
    cxLookupComboBox1->setEnabled(true);
    showSchedule(true);
}

FinishAttendance::Entry TF_TelemarketingFinalizar::entry() const
{
    FinishAttendance::Entry e;
    DataSet *o = logic.CDS_Ocorrencia;
    // never shown, the combo is empty: the type is the one the list is on
    const bool mostrado = DBLookupComboBox1->count() > 0;
    // With the combo filled, a type is taken only when one is selected. With an empty combo, the
    // current record left by selecionaOcorrencia is used. Otherwise tipo and venda keep the Entry
    // defaults.
    if (o->isActive() && !o->isEmpty() && (!mostrado || DBLookupComboBox1->currentIndex() >= 0)) {
        if (mostrado)
            o->moveTo(DBLookupComboBox1->currentIndex());
        e.tipo = o->value(QStringLiteral("ID_TIPO_OCORRENCIA")).toDouble();
        e.venda = o->value(QStringLiteral("OCORRENCIA_DE_VENDA")).toInt() == 1;
    }
    e.observacao = Memo1->toPlainText();
    e.ativa = rbAtiva->isChecked();
    // The editors supply the date when the combo was filled or there is no record; otherwise the
    // record's DATA is used. Seconds are dropped, so 14:30:45 becomes 14:30.
    if (mostrado || !o->isActive() || o->isEmpty())
        e.dataAgenda = QDateTime(cxDBDateEdit1->date(), QTime(edthora->time().hour(), edthora->time().minute()));
    else
        e.dataAgenda = o->value(QStringLiteral("DATA")).toDateTime();
    e.contato = ComboBox1->currentText().toUpper();
    e.telefone = cxLookupComboBox1->currentText();
    // isVisibleTo makes the option count only when FormShow showed its panel, so a checked but
    // hidden box is ignored.
    e.semFechar = ckbFinalizarVendaSemFecharPedido->isVisibleTo(this) && ckbFinalizarVendaSemFecharPedido->isChecked();
    return e;
}

void TF_TelemarketingFinalizar::B_OKClick()
{
    // Copied again at OK time, because an opener may have changed them after FormShow.
    logic.finalizar = finalizar;
    logic.sequencial_pedido = sequencial_pedido;
    // When confirma refuses, the dialog stays open and finalizar is left as it was.
    if (!logic.confirma(entry()))
        return;
    // Set to true after a confirmed OK in either mode, so the opener can tell that the dialog was
    // confirmed.
    finalizar = true;
    accept();
}

void TF_TelemarketingFinalizar::registrar_ocorrencia()
{
    logic.sequencial_pedido = sequencial_pedido;
    // Unlike B_OKClick, only sequencial_pedido is copied here; logic keeps the finalizar value it
    // last received.
    logic.registrar_ocorrencia(entry());
}
