#pragma once
#include "controls/TCF_Global_Form7.h"

class DataBinder;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTimeEdit;
class QToolButton;
class Scheduling;
class TsgPesquisa;

// "Agendamento": a new planned call for a client, or the one of the current
// worklist row to change.
class TF_AgendamentoTelemarketing : public TCF_Global_Form7 {
    Q_OBJECT
public:
    explicit TF_AgendamentoTelemarketing(QWidget *parent = nullptr);

    // Prepares the schedule (a new one when vidAgendaCallcenter is 0) and shows the dialog modally.
    void incluirAgendamento(const QString &vnomeCliente, const QString &vnomeRepresentante,
                            double vcodigoRepresentante, double vcodigoEmpresa, double vcodigoCliente,
                            double vidAgendaCallcenter);
    // The preparing part alone.
    void prepara(const QString &vnomeCliente, const QString &vnomeRepresentante, double vcodigoRepresentante,
                 double vcodigoCliente, double vidAgendaCallcenter);

    Scheduling *scheduling() const { return m_sched; }

    QLabel *lblCodigo;
    QLineEdit *edtCliente, *edtAgente, *edtTipoOcorrencia;
    QLabel *lblNomeCliente, *lblNomeAgente, *lblTipoOcorrencia;
    TsgPesquisa *sgPesquisaCliente, *sgPesquisaAgente, *sgPesquisaTipoOcorrencia;
    QDateEdit *dtpData;
    QTimeEdit *dtpHora;
    QComboBox *cbContato, *cbTelefone;
    QToolButton *B_Sair, *B_Gravar, *B_Cancelar;

    void B_GravarClick();
    void B_CancelarClick();
    void edtTipoOcorrenciaExit();
    // Buttons by state: pending change or not.
    void atualizaBotoes();

protected:
    void FormShow() override;
    bool FormCloseQuery() override;

private:
    void preencheTelefones();
    void mostraData();
    void gravaData();
    void gravaTexto(QComboBox *combo, const QString &field);
    bool confere();

    Scheduling *m_sched;
    DataBinder *m_binder;
    bool m_closing = false;
};
