/*
 * Builds a modal detail dialog for one credit-limit request: a read-only client header, the
 * requested limit and reason, a six-row grid of the client's credit situation with an optional
 * network column, and the request's status lines. The CreditRequest object owns the datasets, and
 * a DataBinder ties the header edits, the reason memo and the approver label to its
 * CDS_SolicitarCredito. Callers call dadosCliente before showing the dialog, which loads the
 * request, the captions and the CNPJ mask. showEvent then opens the situation query and fills the
 * grid. B_GravaClick flushes the binder, writes the amount, saves and accepts.
 */
#include "desk/screens/TF_Solicita_Alteracao_Credito.h"

#include "controls/TNumEdit.h"
#include "controls/databinder.h"
#include "controls/dialogs.h"
#include "dataset/dataset.h"
#include "dataset/field.h"
#include "desk/creditrequest.h"
#include "frame/taxid.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A right-aligned navy-on-white label, at least 110 pixels wide, for one money value in the
// situation grid.
QLabel *amount(QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(110);
    l->setStyleSheet(QStringLiteral("color: navy; background: white; padding: 1px 4px;"));
    return l;
}

// Gives the display text of a field of the current record, or an empty string when the dataset is
// closed or has no rows, so the labels go blank instead of reading a field with no record behind
// it.
QString text(const DataSet *ds, const char *field)
{
    if (!ds->isActive() || ds->isEmpty())
        return {};
    return ds->fieldByName(QLatin1String(field))->displayText();
}

} // namespace

TF_Solicita_Alteracao_Credito::TF_Solicita_Alteracao_Credito(QWidget *parent)
    : TCF_DetailGrid7(parent), m_request(new CreditRequest(this))
{
    setObjectName(QStringLiteral("F_Solicita_Alteracao_Credito"));
    setWindowTitle(QStringLiteral("Detalhes Solicitação Limite de Crédito"));
    // The screen only edits the one request it was given, so the inherited new-record button and
    // the Novo action are both disabled and hidden.
    B_Novo->setEnabled(false);
    for (QAction *a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == B_Novo)
            a->setVisible(false); // a tool bar shows its widgets through their actions
    Novo->setEnabled(false);
    Novo->setVisible(false);
    Dialogs::connectGuarded(B_Grava, &QToolButton::clicked, this, [this] { B_GravaClick(); });
    auto *v = new QVBoxLayout(ClientArea);

    auto *header = new QGridLayout;
    // Every header edit is built read-only: the client data is shown and never typed here.
    auto edit = [&](const QString &name, bool readOnly) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->setReadOnly(readOnly);
        return e;
    };
    edtCliente = edit(QStringLiteral("edtCliente"), true);
    edtCnpj = edit(QStringLiteral("edtCnpj"), true);
    // room for a whole CNPJ, letters too
    edtCnpj->setMinimumWidth(edtCnpj->fontMetrics().horizontalAdvance(QStringLiteral("88.AAA.888/88AA-88")) + 24);
    edtRazaoSocial = edit(QStringLiteral("edtRazaoSocial"), true);
    edtFantasia = edit(QStringLiteral("edtFantasia"), true);
    lblCnpj = new QLabel(QStringLiteral("CNPJ"), this);
    lblRazaoSocial = new QLabel(QStringLiteral("Razão Social"), this);
    header->addWidget(new QLabel(QStringLiteral("Cliente"), this), 0, 0);
    header->addWidget(lblCnpj, 0, 1);
    header->addWidget(lblRazaoSocial, 0, 2);
    header->addWidget(new QLabel(QStringLiteral("Nome Fantasia"), this), 0, 3);
    header->addWidget(edtCliente, 1, 0);
    header->addWidget(edtCnpj, 1, 1);
    header->addWidget(edtRazaoSocial, 1, 2);
    header->addWidget(edtFantasia, 1, 3);
    // Only the name columns stretch, and the corporate name gets twice the spare width of the
    // trade name; the client code and the CNPJ keep their own widths.
    header->setColumnStretch(2, 2);
    header->setColumnStretch(3, 1);
    v->addLayout(header);

    auto *middle = new QHBoxLayout;
    auto *pedido = new QGroupBox(this);
    auto *pf = new QFormLayout(pedido);
    // The requested limit is not bound through the DataBinder: dadosCliente sets it by hand and
    // B_GravaClick writes it back.
    edtValorSolicitado = new TNumEdit(pedido);
    edtValorSolicitado->setObjectName(QStringLiteral("edtValorSolicitado"));
    edtValorSolicitado->setDecimals(2);
    memMotivo = new QPlainTextEdit(pedido);
    memMotivo->setObjectName(QStringLiteral("memMotivo"));
    pf->addRow(QStringLiteral("Limite Solicitado"), edtValorSolicitado);
    pf->addRow(QStringLiteral("Motivo"), memMotivo);
    middle->addWidget(pedido, 1);

    auto *situacao = new QGroupBox(QStringLiteral("Situação do Cliente"), this);
    auto *sg = new QGridLayout(situacao);
    lblSituacao = new QLabel(situacao);
    lblSituacao->setStyleSheet(QStringLiteral("font-weight: bold; color: navy;"));
    sg->addWidget(lblSituacao, 0, 0);
    sg->addWidget(new QLabel(QStringLiteral("Cliente"), situacao), 0, 1, Qt::AlignCenter);
    lblRede = new QLabel(QStringLiteral("Rede"), situacao);
    sg->addWidget(lblRede, 0, 2, Qt::AlignCenter);
    // These six captions must stay in the order of the field names in showEvent, because row r of
    // valores is filled from field r.
    const QStringList rows = {QStringLiteral("Limite p/ Pedido"), QStringLiteral("Limite Crédito"),
                              QStringLiteral("Tolerância Categ."), QStringLiteral("Débito"),
                              QStringLiteral("Pedidos Pendentes"), QStringLiteral("Saldo")};
    // Grid row 0 holds the headers, so caption r goes to row r + 1, column 0 takes the caption,
    // and columns 1 and 2 take the client and network values.
    for (int r = 0; r < rows.size(); ++r) {
        sg->addWidget(new QLabel(rows[r], situacao), r + 1, 0);
        for (int c = 0; c < 2; ++c) {
            valores[r][c] = amount(situacao);
            sg->addWidget(valores[r][c], r + 1, c + 1);
        }
    }
    middle->addWidget(situacao);
    v->addLayout(middle, 1);

    auto *esta = new QGroupBox(QStringLiteral("Esta Solicitação"), this);
    auto *ef = new QFormLayout(esta);
    lblInfoSituacao = new QLabel(esta);
    lblSolicitadoPor = new QLabel(esta);
    lblAprovadoPor = new QLabel(esta);
    ef->addRow(QStringLiteral("Situação"), lblInfoSituacao);
    ef->addRow(QStringLiteral("Solicitado Por"), lblSolicitadoPor);
    ef->addRow(QStringLiteral("Aprovado Por"), lblAprovadoPor);
    v->addWidget(esta);

    // VALOR_SOLICITADO, SITUACAO, USUARIO and DATA_SITUACAO are not bound here; dadosCliente
    // copies them into their widgets itself.
    m_binder = new DataBinder(m_request->CDS_SolicitarCredito, this);
    m_binder->bindEdit(edtCliente, QStringLiteral("CODIGO_CLIENTE"));
    m_binder->bindEdit(edtCnpj, QStringLiteral("CGC"));
    m_binder->bindEdit(edtRazaoSocial, QStringLiteral("RAZAO_SOCIAL"));
    m_binder->bindEdit(edtFantasia, QStringLiteral("NOME_FANTAZIA"));
    m_binder->bindMemo(memMotivo, QStringLiteral("MOTIVO"));
    m_binder->bindLabel(lblAprovadoPor, QStringLiteral("USUARIO_APROVACAO"));
    resize(820, 420);
}

void TF_Solicita_Alteracao_Credito::dadosCliente(double codigoCliente)
{
    m_request->dadosCliente(codigoCliente);
    const CreditRequest::Captions c = m_request->captions();
    lblCnpj->setText(c.taxId);
    lblRazaoSocial->setText(c.name);
    // the edit shows blanks as "_"; a CNPJ's first twelve places take letters too
    edtCnpj->setInputMask(TaxId::editMask(c.mask));
    m_binder->refresh();
    DataSet *ds = m_request->CDS_SolicitarCredito;
    edtValorSolicitado->setValue(ds->value(QStringLiteral("VALOR_SOLICITADO")).toDouble());
    // infoSituacao turns the stored SITUACAO value into the text shown beside "Situação".
    lblInfoSituacao->setText(CreditRequest::infoSituacao(ds->value(QStringLiteral("SITUACAO")).toString()));
    // User and date are joined by two spaces; with no current record the date part comes out empty
    // and only the user is left.
    lblSolicitadoPor->setText(QStringLiteral("%1  %2").arg(ds->value(QStringLiteral("USUARIO")).toString(),
                                                           text(ds, "DATA_SITUACAO")));
}

void TF_Solicita_Alteracao_Credito::showEvent(QShowEvent *event)
{
    // The base show runs first; the query and labels are filled inside a guarded block so a
    // failure is reported without stopping the show.
    QDialog::showEvent(event);
    Dialogs::guarded([this] {
        // abreSituacao opens Q_SituacaoCliente and returns whether the network column applies.
        const bool rede = m_request->abreSituacao();
        DataSet *s = m_request->Q_SituacaoCliente;
        lblSituacao->setText(text(s, "DESCRICAO_SITUACAO"));
        static const char *cliente[6] = {"VALOR_LIMITE_PEDIDO", "VALOR_CREDITO_TOTAL", "VALOR_TOLERANCIA_CTG",
                                         "VALOR_DEBITO_FINANCEIRO", "VALOR_DEBITO_PED_EXIBICAO",
                                         "VALOR_DISPONIVEL_EXIBICAO"};
        for (int r = 0; r < 6; ++r) {
            valores[r][0]->setText(text(s, cliente[r]));
            // Only row 0 reads a network field of its own (VALOR_LIMITE_PEDIDO_REDE); rows 1 to 5
            // show the same client field in both columns.
            valores[r][1]->setText(text(s, r == 0 ? "VALOR_LIMITE_PEDIDO_REDE" : cliente[r]));
            // When rede is false, the whole network column, values and header alike, is hidden
            // rather than left blank.
            valores[r][1]->setVisible(rede);
        }
        lblRede->setVisible(rede);
    });
}

void TF_Solicita_Alteracao_Credito::B_GravaClick()
{
    // The flush comes first, so edits in the bound memo and edits reach the dataset before the
    // amount is set and grava runs.
    m_binder->flush();
    DataSet *ds = m_request->CDS_SolicitarCredito;
    if (ds->isActive() && !ds->isEmpty()) {
        const double valor = edtValorSolicitado->Value();
        // The amount is written only when it differs or the stored value is null; for example, a
        // stored 1500.00 with 1500 in the edit leaves the record alone.
        if (ds->value(QStringLiteral("VALOR_SOLICITADO")).toDouble() != valor || ds->value(QStringLiteral("VALOR_SOLICITADO")).isNull()) {
            // The record may already be in edit state, and then edit() is skipped.
            if (!ds->isEditing())
                ds->edit();
            ds->setValue(QStringLiteral("VALOR_SOLICITADO"), valor);
        }
    }
    // The confirmation and accept() come only after grava returns; if grava throws, the dialog
    // stays open.
    m_request->grava();
    Dialogs::information(QStringLiteral("Solicitação de crédito gravada."));
    accept();
}
