#pragma once
#include "registry/sintegra.h"

#include <QDialog>
#include <QTimer>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWebEngineLoadingInfo;
class QWebEnginePage;

// "Consulta Sintegra": runs one registry check in an off-screen browser page.
// The operator sees only a status line and, for the states with a picture code,
// the key panel with the picture the page loaded. Every wait for the remote page
// is bounded by the module's registry timeout.
class TF_Sintegra : public QDialog, public RegistryLookup {
    Q_OBJECT
public:
    explicit TF_Sintegra(QWidget *parent = nullptr);
    ~TF_Sintegra() override;

    // -1 no verdict (closed, no page, no answer, a failure or a timeout, told to
    // the operator), 0 active, 1 not active. A state whose site is not configured
    // is told and ends in SilentAbort.
    int ConsultarIE(const QString &pEstado, const QString &pInscricaoEstadual, QString &pResultadoPesquisa,
                    QByteArray &pHTMLStream) override;
    void setCallerReports(bool callerReports) override { m_callerReports = callerReports; }
    QString motivoSemVeredito() const override { return m_motivo; }
    // Stores the last captured answer as an attachment of the client.
    void inclui_anexo(double codigo_cliente, const QString &nome_anexo, const QString &observacao,
                      const QString &situacao);

    QString vEstado;
    QString vInscricaoEstadual;
    QString vResultadoPesquisa;
    bool vSituacaoPesquisa = false;
    QByteArray vHTMLStream;
    QString vHTMLFile;

    QLabel *lblStatus = nullptr;
    QFrame *pnlChave = nullptr;
    QLineEdit *edtCodigo = nullptr;
    QPushButton *btnOK = nullptr;
    QLabel *imgCaptcha = nullptr;
    QLabel *lblAguardeImagem = nullptr;

    QWebEnginePage *page() const { return m_page; }

signals:
    // The picture shows and the code may be typed.
    void codigoSolicitado();

private:
    bool Carrega();
    void Imagem();
    void ProcessaConsulta();
    void ValidaResultado(const QVariant &answer);
    void loadingChanged(const QWebEngineLoadingInfo &info);
    void pageLoaded();
    void liberaChave();
    void mostraImagem(const QByteArray &png);
    void aguarda();
    void falha(const QString &message);
    int mostra();

    QWebEnginePage *m_page = nullptr;
    QTimer m_wait;
    int m_timeoutMs = 30000;
    bool m_pageLoadPending = false;
    bool m_answerPending = false;
    bool m_autoConfirm = false;
    QString m_error;
    QString m_motivo;
    QUrl m_site;
    bool m_callerReports = false;
};
