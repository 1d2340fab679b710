/*
 * A modal window for one planned call. prepara loads a Scheduling object and fills the combos, and
 * a DataBinder ties the code edits and name labels to CDS_Agenda. gravaData and gravaTexto write
 * the date, time and combo controls back only when the value differs. Dataset state changes
 * refresh the buttons, and field changes redisplay the date, so a proposed date appears at once.
 * Saving first runs confere, which flushes every control and validates. Any other way of closing
 * writes or drops the pending change.
 */
#include "desk/screens/TF_AgendamentoTelemarketing.h"

#include "controls/TsgPesquisa.h"
#include "controls/databinder.h"
#include "controls/dialogs.h"
#include "dataset/dataset.h"
#include "dataset/field.h"
#include "desk/scheduling.h"
#include "frame/errors.h"
#include "frame/helpers.h"
#include "frame/sqlres.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>
#include <QToolButton>

namespace {

// A white bordered label that a lookup writes its description into through setDescription.
QLabel *nameLabel(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setMinimumWidth(280);
    l->setStyleSheet(QStringLiteral("background: white; border: 1px solid #a0a0a0; padding: 1px 4px;"));
    return l;
}

QLineEdit *codeEdit(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaximumWidth(80);
    return e;
}

// An editable combo whose typed text is forced to upper case; NoInsert keeps typed entries out of
// the item list.
QComboBox *upperCombo(QWidget *parent, const QString &name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    QLineEdit *e = c->lineEdit();
    // textEdited fires only on user typing, not on the setText below, so this does not recurse;
    // the cursor is restored because setText moves it to the end.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString &t) {
        const int pos = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(pos);
    });
    return c;
}

} // namespace

TF_AgendamentoTelemarketing::TF_AgendamentoTelemarketing(QWidget *parent)
    : TCF_Global_Form7(parent), m_sched(new Scheduling(this))
{
    setObjectName(QStringLiteral("F_AgendamentoTelemarketing"));
    setWindowTitle(QStringLiteral("Agendamento"));
    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QString());
    B_Gravar = addToolButton(QStringLiteral("B_Gravar"), QStringLiteral("&Gravar"), QStringLiteral("Gravar o Agendamento"));
    B_Cancelar = addToolButton(QStringLiteral("B_Cancelar"), QStringLiteral("&Cancelar"),
                               QStringLiteral("Cancelar o Agendamento"));
    // Sair only rejects; atualizaBotoes disables it while a change is pending.
    connect(B_Sair, &QToolButton::clicked, this, [this] { reject(); });
    Dialogs::connectGuarded(B_Gravar, &QToolButton::clicked, this, [this] { B_GravarClick(); });
    Dialogs::connectGuarded(B_Cancelar, &QToolButton::clicked, this, [this] { B_CancelarClick(); });

    auto *g = new QGridLayout(ClientArea);
    lblCodigo = new QLabel(ClientArea);
    lblCodigo->setObjectName(QStringLiteral("lblCodigo"));
    g->addWidget(new QLabel(QStringLiteral("Código"), ClientArea), 0, 0);
    g->addWidget(lblCodigo, 0, 1);

    // Builds one lookup row: a code edit, a search button and a name label in columns 1, 2 and
    // 3–4, with the search statement and its not-found message.
    auto lookup = [&](int row, const QString &caption, QLineEdit *&edit, TsgPesquisa *&button, QLabel *&name,
                      const QString &base, const QString &statement, const QString &notFound) {
        edit = codeEdit(ClientArea, QStringLiteral("edt") + base);
        button = new TsgPesquisa(ClientArea);
        button->setObjectName(QStringLiteral("sgPesquisa") + base);
        name = nameLabel(ClientArea, QStringLiteral("lbl") + base);
        TCorvanta *o = button->CorvantaOptions();
        o->setSQL(sqlStatement(statement));
        o->Operator = Iniciado;
        o->Result = 1;
        o->ResultDesc = 2;
        o->MsgNotFound = notFound;
        o->setDescription(name);
        g->addWidget(new QLabel(caption, ClientArea), row, 0);
        g->addWidget(edit, row, 1);
        g->addWidget(button, row, 2);
        g->addWidget(name, row, 3, 1, 2);
    };
    lookup(1, QStringLiteral("Cliente"), edtCliente, sgPesquisaCliente, lblNomeCliente, QStringLiteral("Cliente"),
           QStringLiteral("desk/pesquisa_agenda_cliente"), QStringLiteral("Cliente Não Encontrado"));
    lookup(2, QStringLiteral("Agente"), edtAgente, sgPesquisaAgente, lblNomeAgente, QStringLiteral("Agente"),
           QStringLiteral("desk/pesquisa_agenda_agente"), QStringLiteral("Agente Não Encontrado"));
    lookup(3, QStringLiteral("Tipo Ocorrencia"), edtTipoOcorrencia, sgPesquisaTipoOcorrencia, lblTipoOcorrencia,
           QStringLiteral("TipoOcorrencia"), QStringLiteral("desk/pesquisa_agenda_tipo_ocorrencia"),
           QStringLiteral("Tipo Ocorrencia Não Encontrada"));
    // The client is fixed by the caller through prepara, so its edit and search are shown but
    // disabled.
    edtCliente->setEnabled(false);
    sgPesquisaCliente->setEnabled(false);
    DataSet *a = m_sched->CDS_Agenda;
    // Ties each search to its edit and to the CDS_Agenda field named.
    sgPesquisaCliente->CorvantaOptions()->setReturn(edtCliente, a, QStringLiteral("CODIGO_CLIENTE"));
    sgPesquisaAgente->CorvantaOptions()->setReturn(edtAgente, a, QStringLiteral("ID_AGENTE_VENDAS"));
    sgPesquisaTipoOcorrencia->CorvantaOptions()->setReturn(edtTipoOcorrencia, a, QStringLiteral("ID_TIPO_OCORRENCIA"));
    // The agent search is limited by client, and the current client code is passed again each time
    // the search asks for its parameters.
    connect(sgPesquisaAgente, &TsgPesquisa::OnParam, this, [this] {
        sgPesquisaAgente->CorvantaOptions()->setParam(QStringLiteral("CODIGO_CLIENTE"), m_sched->codigoCliente);
    });

    g->addWidget(new QLabel(QStringLiteral("Data Agenda"), ClientArea), 4, 0);
    dtpData = new QDateEdit(ClientArea);
    dtpData->setObjectName(QStringLiteral("dtpData"));
    dtpData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpData->setCalendarPopup(true);
    // The minimum date displays as a blank; mostraData and gravaData both use the minimum date to
    // mean a null DATA_AGENDA.
    dtpData->setSpecialValueText(QStringLiteral(" "));
    dtpHora = new QTimeEdit(ClientArea);
    dtpHora->setObjectName(QStringLiteral("dtpHora"));
    dtpHora->setDisplayFormat(QStringLiteral("HH:mm"));
    g->addWidget(dtpData, 4, 1, 1, 2);
    g->addWidget(dtpHora, 4, 3);
    g->addWidget(new QLabel(QStringLiteral("Contato"), ClientArea), 5, 0);
    cbContato = upperCombo(ClientArea, QStringLiteral("cbContato"));
    g->addWidget(cbContato, 5, 1, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Telefone"), ClientArea), 6, 0);
    cbTelefone = upperCombo(ClientArea, QStringLiteral("cbTelefone"));
    g->addWidget(cbTelefone, 6, 1, 1, 4);
    g->setColumnStretch(4, 1);
    g->setRowStretch(7, 1);

    m_binder = new DataBinder(a, this);
    m_binder->bindEdit(edtCliente, QStringLiteral("CODIGO_CLIENTE"));
    m_binder->bindEdit(edtAgente, QStringLiteral("ID_AGENTE_VENDAS"));
    m_binder->bindEdit(edtTipoOcorrencia, QStringLiteral("ID_TIPO_OCORRENCIA"));
    m_binder->bindLabel(lblCodigo, QStringLiteral("ID_AGENDA_CALLCENTER"));
    m_binder->bindLabel(lblNomeCliente, QStringLiteral("RAZAO_SOCIAL_CLIENTE"));
    m_binder->bindLabel(lblNomeAgente, QStringLiteral("RAZAO_SOCIAL_AGENTE"));
    m_binder->bindLabel(lblTipoOcorrencia, QStringLiteral("TIPO_OCORRENCIA"));

    Dialogs::connectGuarded(edtTipoOcorrencia, &QLineEdit::editingFinished, this,
            [this] { edtTipoOcorrenciaExit(); });
    Dialogs::connectGuarded(dtpData, &QDateEdit::editingFinished, this, [this] { gravaData(); });
    Dialogs::connectGuarded(dtpHora, &QTimeEdit::editingFinished, this, [this] { gravaData(); });
    // Each combo writes its text when an item is picked and when its edit is left; both paths go
    // through gravaTexto, which skips unchanged text.
    for (auto [combo, field] : {std::pair{cbContato, "NOME_CONTATO"}, std::pair{cbTelefone, "TELEFONE"}}) {
        const QString f = QLatin1String(field);
        QComboBox *c = combo;
        connect(c, &QComboBox::activated, this, [this, c, f] { Dialogs::guarded([&] { gravaTexto(c, f); }); });
        connect(c->lineEdit(), &QLineEdit::editingFinished, this,
                [this, c, f] { Dialogs::guarded([&] { gravaTexto(c, f); }); });
    }
    // stateChanged keeps the buttons in step with pendente(); fieldChanged and dataReset redisplay
    // DATA_AGENDA, for example after tipoOcorrenciaAlterado proposes a date.
    connect(a, &DataSet::stateChanged, this, [this] { atualizaBotoes(); });
    connect(a, &DataSet::fieldChanged, this, [this] { mostraData(); });
    connect(a, &DataSet::dataReset, this, [this] { mostraData(); });
    resize(560, 300);
}

void TF_AgendamentoTelemarketing::incluirAgendamento(const QString &vnomeCliente, const QString &vnomeRepresentante,
                                                     double vcodigoRepresentante, double, double vcodigoCliente,
                                                     double vidAgendaCallcenter)
{
    prepara(vnomeCliente, vnomeRepresentante, vcodigoRepresentante, vcodigoCliente, vidAgendaCallcenter);
    Dialogs::execModal(this);
}

void TF_AgendamentoTelemarketing::prepara(const QString &vnomeCliente, const QString &vnomeRepresentante,
                                          double vcodigoRepresentante, double vcodigoCliente,
                                          double vidAgendaCallcenter)
{
    Scheduling &s = *m_sched;
    s.codigoCliente = vcodigoCliente;
    s.codigoRepresentante = vcodigoRepresentante;
    s.nomeCliente = vnomeCliente;
    s.nomeRepresentante = vnomeRepresentante;
    // abre must come after the client and names are set, because a new row is filled from them
    // when it is appended.
    s.abre(vidAgendaCallcenter);
    {
        const QSignalBlocker block(cbContato);
        cbContato->clear();
        cbContato->addItems(s.contatos());
        cbContato->setEditText(s.CDS_Agenda->value(QStringLiteral("NOME_CONTATO")).toString());
    }
    preencheTelefones();
    m_binder->refresh();
    mostraData();
    atualizaBotoes();
}

void TF_AgendamentoTelemarketing::preencheTelefones()
{
    const QSignalBlocker block(cbTelefone);
    cbTelefone->clear();
    cbTelefone->addItems(m_sched->telefones());
    // Index 0 is the schedule's own phone, so that entry is shown, and it is blank when the row
    // has none.
    cbTelefone->setCurrentIndex(0);
}

void TF_AgendamentoTelemarketing::FormShow()
{
    Dialogs::guarded([this] {
        preencheTelefones();
        edtTipoOcorrencia->setFocus();
        sgPesquisaAgente->CorvantaOptions()->setParam(QStringLiteral("CODIGO_CLIENTE"), m_sched->codigoCliente);
    });
}

void TF_AgendamentoTelemarketing::atualizaBotoes()
{
    // While anything is pending only Gravar and Cancelar are enabled; with nothing pending only
    // Sair is.
    const bool pendente = m_sched->pendente();
    B_Gravar->setEnabled(pendente);
    B_Cancelar->setEnabled(pendente);
    B_Sair->setEnabled(!pendente);
}

void TF_AgendamentoTelemarketing::mostraData()
{
    DataSet *a = m_sched->CDS_Agenda;
    const QSignalBlocker b1(dtpData);
    const QSignalBlocker b2(dtpHora);
    // An inactive or empty dataset, or a null date, resets the controls to the blank minimum date
    // and 00:00.
    const QDateTime d = a->isActive() && !a->isEmpty() ? a->value(QStringLiteral("DATA_AGENDA")).toDateTime()
                                                       : QDateTime();
    if (d.isValid()) {
        dtpData->setDate(d.date());
        dtpHora->setTime(d.time());
    } else {
        dtpData->setDate(dtpData->minimumDate());
        dtpHora->setTime(QTime(0, 0));
    }
}

void TF_AgendamentoTelemarketing::gravaData()
{
    DataSet *a = m_sched->CDS_Agenda;
    if (!a->isActive())
        return;
    // Seconds and milliseconds of the time edit are dropped.
    const QTime hora(dtpHora->time().hour(), dtpHora->time().minute());
    const QDateTime atual = a->value(QStringLiteral("DATA_AGENDA")).toDateTime();
    const bool vazia = dtpData->date() == dtpData->minimumDate();
    // the edits show minutes: seconds of the stored value stay unless the operator changed something
    if (vazia ? !atual.isValid()
              : atual.isValid() && atual.date() == dtpData->date() && atual.time().hour() == hora.hour()
                    && atual.time().minute() == hora.minute())
        return;
    // For example, a stored 14:30:45 with the edits still on 14:30 returns early above and keeps
    // the :45; moving to 14:31 stores 14:31:00, and a blank date stores null.
    const QVariant v = vazia ? QVariant() : QVariant(QDateTime(dtpData->date(), hora));
    // The row is put in edit only when a value really changes, so pendente() stays false for
    // controls the operator left alone.
    if (!a->isEditing())
        a->edit();
    a->setValue(QStringLiteral("DATA_AGENDA"), v);
}

void TF_AgendamentoTelemarketing::gravaTexto(QComboBox *combo, const QString &field)
{
    DataSet *a = m_sched->CDS_Agenda;
    if (!a->isActive())
        return;
    // The text is stored upper-cased and compared that way, so retyping the same value in lower
    // case writes nothing.
    const QString text = combo->currentText().toUpper();
    if (a->value(field).toString() == text)
        return;
    if (!a->isEditing())
        a->edit();
    a->setValue(field, text);
}

void TF_AgendamentoTelemarketing::edtTipoOcorrenciaExit()
{
    // The binder is flushed first so that the typed occurrence code is in CDS_Agenda before it is
    // read; with no type, no date is proposed.
    m_binder->flush();
    if (m_sched->CDS_Agenda->value(QStringLiteral("ID_TIPO_OCORRENCIA")).isNull())
        return;
    m_sched->tipoOcorrenciaAlterado();
}

// Writes what the controls hold and runs the checks; false after a refusal's message.
bool TF_AgendamentoTelemarketing::confere()
{
    // Every control is written into CDS_Agenda before validation, since an edit may not have fired
    // editingFinished yet, for example when Gravar is pressed while typing.
    m_binder->flush();
    gravaData();
    gravaTexto(cbContato, QStringLiteral("NOME_CONTATO"));
    gravaTexto(cbTelefone, QStringLiteral("TELEFONE"));
    const auto refusal = m_sched->validaAgenda(DataHoraServidor());
    if (!refusal)
        return true;
    Dialogs::handler()->message({Dialogs::Kind::Warning, QStringLiteral("Atenção"), refusal->message, QMessageBox::Ok});
    // valida reports only the occurrence type or the date as its field, so any field other than
    // the type focuses the date edit.
    if (refusal->field == QLatin1String("ID_TIPO_OCORRENCIA"))
        edtTipoOcorrencia->setFocus();
    else
        dtpData->setFocus();
    return false;
}

void TF_AgendamentoTelemarketing::B_GravarClick()
{
    // With nothing pending, or after a refusal and its message, the window stays open.
    if (!m_sched->pendente() || !confere())
        return;
    m_sched->grava();
    atualizaBotoes();
    accept();
}

void TF_AgendamentoTelemarketing::B_CancelarClick()
{
    // Drops the unwritten change and closes without writing, for new and existing schedules alike.
    m_sched->cancela();
    atualizaBotoes();
    reject();
}

// Any other way out writes a pending change of an existing schedule and drops a new one.
bool TF_AgendamentoTelemarketing::FormCloseQuery()
{
    if (!m_sched->pendente())
        return true;
    // A new schedule is never written on this path; its appended row is dropped.
    if (m_sched->novo()) {
        m_sched->cancela();
        return true;
    }
    // A refusal throws SilentAbort after its message, so grava is not reached and nothing is
    // written.
    return Dialogs::guarded([this] {
        if (!confere())
            throw SilentAbort();
        m_sched->grava();
    });
}
