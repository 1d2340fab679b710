/*
 * Dialog that looks up a state registration on the state's Sintegra site through a QWebEnginePage
 * that is never displayed. ConsultarIE loads the site and shows the dialog modally until the page
 * is ready, or until the operator types the code from the image. It then fills the form by script
 * and shows the dialog again until the answer is read. Progress is driven by loadingChanged and by
 * script callbacks, guarded by the m_pageLoadPending, m_answerPending and m_autoConfirm flags,
 * with the single m_wait timer bounding each step. Every failure goes through falha, which keeps
 * the first message, stops the page and rejects the dialog.
 */
#include "registry/screens/TF_Sintegra.h"
#include "controls/dialogs.h"
#include "frame/errors.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "frame/sqlres.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>

TF_Sintegra::TF_Sintegra(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Sintegra"));
    setWindowTitle(QStringLiteral("Consulta Sintegra"));
    setFixedSize(423, 125);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    lblStatus = new QLabel(QStringLiteral("Aguarde, processando consulta..."), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setGeometry(0, 0, 423, 125);
    lblStatus->setAlignment(Qt::AlignCenter);
    lblStatus->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));

    pnlChave = new QFrame(this);
    pnlChave->setObjectName(QStringLiteral("pnlChave"));
    pnlChave->setGeometry(0, 0, 423, 125);
    pnlChave->setAutoFillBackground(true);
    auto *lblDigite = new QLabel(QStringLiteral("Digite o código\nda imagem ao lado"), pnlChave);
    lblDigite->setGeometry(12, 12, 150, 36);
    edtCodigo = new QLineEdit(pnlChave);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->setGeometry(12, 54, 150, 24);
    // Upper-cases the typed code while keeping the cursor where it was. textEdited fires only for
    // edits by the operator, so the setText here does not trigger it again.
    connect(edtCodigo, &QLineEdit::textEdited, this, [this](const QString &text) {
        const int pos = edtCodigo->cursorPosition();
        edtCodigo->setText(text.toUpper());
        edtCodigo->setCursorPosition(pos);
    });
    btnOK = new QPushButton(QStringLiteral("OK"), pnlChave);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(12, 88, 75, 25);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    imgCaptcha = new QLabel(pnlChave);
    imgCaptcha->setObjectName(QStringLiteral("imgCaptcha"));
    imgCaptcha->setGeometry(176, 10, 236, 105);
    imgCaptcha->setFrameShape(QFrame::Box);
    imgCaptcha->setAlignment(Qt::AlignCenter);
    lblAguardeImagem = new QLabel(QStringLiteral("Aguarde a imagem ser carregada..."), pnlChave);
    lblAguardeImagem->setObjectName(QStringLiteral("lblAguardeImagem"));
    lblAguardeImagem->setGeometry(178, 52, 232, 20);
    lblAguardeImagem->setAlignment(Qt::AlignCenter);
    lblAguardeImagem->setStyleSheet(QStringLiteral("color: red;"));

    // the state's page is never shown, never opens windows, and its failures are
    // reported here instead of an error page
    m_page = new QWebEnginePage(this);
    m_page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    m_page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    connect(m_page, &QWebEnginePage::loadingChanged, this, &TF_Sintegra::loadingChanged);

    m_wait.setSingleShot(true);
    // One timer serves every waiting step; when it fires, the current step fails with the
    // no-answer message naming the state and the time-out.
    connect(&m_wait, &QTimer::timeout, this, [this] { falha(Sintegra::msgSemResposta(vEstado, m_timeoutMs)); });
}

TF_Sintegra::~TF_Sintegra()
{
    delete m_page;
}

// Shows the dialog modally unless a failure is already recorded. Afterwards a recorded failure
// wins over the dialog result: it is copied to m_motivo, a warning is shown unless m_callerReports
// is set, and Rejected is returned.
int TF_Sintegra::mostra()
{
    int result = QDialog::Rejected;
    if (m_error.isEmpty())
        result = Dialogs::execModal(this);
    m_wait.stop();
    if (!m_error.isEmpty()) {
        m_motivo = m_error;
        if (!m_callerReports)
            Dialogs::warning(m_error);
        return QDialog::Rejected;
    }
    // A cancelled dialog clears the flags and stops the page, so a load that finishes later is
    // ignored by loadingChanged.
    if (result != QDialog::Accepted) {
        m_pageLoadPending = m_answerPending = m_autoConfirm = false;
        m_page->triggerAction(QWebEnginePage::Stop);
    }
    return result;
}

int TF_Sintegra::ConsultarIE(const QString &pEstado, const QString &pInscricaoEstadual, QString &pResultadoPesquisa,
                             QByteArray &pHTMLStream)
{
    // Every per-call field is reset, so a dialog reused for another lookup does not carry over an
    // earlier error, result or pending step.
    m_pageLoadPending = m_answerPending = false;
    m_error.clear();
    m_motivo.clear();
    vEstado = pEstado.trimmed().toUpper();
    vInscricaoEstadual = pInscricaoEstadual;
    vResultadoPesquisa.clear();
    vSituacaoPesquisa = false;
    m_timeoutMs = ModuleSettings::load().registryTimeoutMs;

    // States with an image code show the entry panel, disabled until the image arrives. Other
    // states have the dialog confirm itself once the page has loaded.
    if (Sintegra::hasCaptcha(vEstado)) {
        pnlChave->show();
        edtCodigo->clear();
        edtCodigo->setEnabled(false);
        btnOK->setEnabled(false);
        imgCaptcha->clear();
        lblAguardeImagem->show();
        m_autoConfirm = false;
    } else {
        pnlChave->hide();
        m_autoConfirm = true;
    }
    // There are two modal phases: the first lasts until the page and the code are ready, the
    // second until the answer has been validated after the form is sent. Any phase that is not
    // accepted gives NoVerdict and leaves the output parameters untouched.
    if (!Carrega())
        return Sintegra::NoVerdict;
    if (mostra() != QDialog::Accepted)
        return Sintegra::NoVerdict;
    ProcessaConsulta();
    pnlChave->hide();
    if (mostra() != QDialog::Accepted)
        return Sintegra::NoVerdict;
    pResultadoPesquisa = vResultadoPesquisa;
    pHTMLStream = vHTMLStream;
    return vSituacaoPesquisa ? Sintegra::Active : Sintegra::NotActive;
}

// Looks up the state's site. If no row exists for the state, it returns false with nothing loaded.
// If Sintegra::siteUrl does not accept the stored site, the operator is told and the lookup ends
// through SilentAbort.
bool TF_Sintegra::Carrega()
{
    m_pageLoadPending = true;
    QSqlQuery q = execSql(sqlStatement(QStringLiteral("registry/q_estado")), {{QStringLiteral("UF"), vEstado}});
    if (!q.next()) {
        m_pageLoadPending = false;
        return false;
    }
    const std::optional<QUrl> url = Sintegra::siteUrl(q.value(QStringLiteral("SITE_SINTEGRA")));
    if (!url) {
        Dialogs::information(Sintegra::msgSiteNaoCadastrado(vEstado));
        throw SilentAbort();
    }
    // The site is kept so that pageLoaded can check the answer comes from the same origin.
    m_site = *url;
    // The timer starts before the load, so a page that never finishes loading still ends in a
    // failure.
    aguarda();
    m_page->load(*url);
    return true;
}

void TF_Sintegra::aguarda()
{
    m_wait.start(m_timeoutMs);
}

// Only the first failure counts and later ones are dropped, so the message reported is the one
// that stopped the lookup. Clearing the flags makes loadingChanged ignore the load stopped here.
void TF_Sintegra::falha(const QString &message)
{
    if (!m_error.isEmpty())
        return;
    m_error = message;
    m_wait.stop();
    m_pageLoadPending = m_answerPending = m_autoConfirm = false;
    m_page->triggerAction(QWebEnginePage::Stop);
    reject();
}

void TF_Sintegra::loadingChanged(const QWebEngineLoadingInfo &info)
{
    if (!m_pageLoadPending && !m_answerPending)
        return; // a load nobody waits for (RJ's follow-up)
    // Only final statuses act. A failed load reports the page's error text, or the error code when
    // that text is empty; started and other statuses are ignored.
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        pageLoaded();
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        falha(Sintegra::msgFalhaPagina(vEstado, info.errorString().isEmpty()
                                                    ? QStringLiteral("erro %1").arg(info.errorCode())
                                                    : info.errorString()));
        break;
    default:
        break;
    }
}

// Decides, by the flags, which step the finished load completes: the answer page first, then
// automatic confirmation, then the image step. The QPointer keeps a script callback from touching
// a dialog destroyed before the script returns.
void TF_Sintegra::pageLoaded()
{
    m_wait.stop();
    QPointer<TF_Sintegra> self(this);
    if (m_answerPending) {
        // a verdict only from the state's own page, not from where it led
        if (!Sintegra::sameOrigin(m_page->url(), m_site)) {
            falha(Sintegra::msgOutraOrigem(vEstado, m_page->url()));
            return;
        }
        m_answerPending = false;
        aguarda();
        // The answer script runs under a new time-out, which ValidaResultado stops.
        m_page->runJavaScript(Sintegra::answerScript(), QWebEngineScript::ApplicationWorld, [self](const QVariant &v) {
            if (self)
                self->ValidaResultado(v);
        });
        return;
    }
    if (m_autoConfirm) {
        m_autoConfirm = false;
        m_pageLoadPending = false;
        accept();
        return;
    }
    if (m_pageLoadPending) {
        m_pageLoadPending = false;
        Imagem();
    }
}

void TF_Sintegra::Imagem()
{
    const int index = Sintegra::captchaImageIndex(vEstado);
    if (index < 0) {
        liberaChave();
        return;
    }
    // Retries come back here every 50 ms while the image is pending. The timer is started only
    // when it is not already running, so all retries share one time-out.
    if (!m_wait.isActive())
        aguarda();
    QPointer<TF_Sintegra> self(this);
    m_page->runJavaScript(Sintegra::imageScript(index), QWebEngineScript::ApplicationWorld, [self, index](const QVariant &v) {
        if (!self || !self->m_error.isEmpty())
            return;
        const QVariantMap m = v.toMap();
        // A pending image is retried after 50 ms, unless the dialog is gone or a failure was
        // recorded meanwhile.
        if (m.value(QStringLiteral("pending")).toBool()) {
            QTimer::singleShot(50, self, [self] {
                if (self && self->m_error.isEmpty())
                    self->Imagem();
            });
            return;
        }
        self->m_wait.stop();
        const QString url = m.value(QStringLiteral("png")).toString();
        const int comma = url.indexOf(QLatin1Char(','));
        // Only a base64 PNG data URL is accepted, and the image bytes are the text after its first
        // comma.
        if (!url.startsWith(QLatin1String("data:image/png;base64,")) || comma <= 0) {
            // the state's page itself is never shown in its place
            self->falha(Sintegra::msgSemImagem(self->vEstado));
            return;
        }
        self->mostraImagem(QByteArray::fromBase64(url.mid(comma + 1).toLatin1()));
        self->liberaChave();
    });
}

void TF_Sintegra::mostraImagem(const QByteArray &png)
{
    QPixmap pm;
    // A PNG that fails to decode leaves an empty pixmap, yet the waiting label is still hidden.
    pm.loadFromData(png, "PNG");
    imgCaptcha->setPixmap(pm);
    lblAguardeImagem->hide();
}

// Enables code entry, moves focus to the field and emits codigoSolicitado.
void TF_Sintegra::liberaChave()
{
    edtCodigo->setEnabled(true);
    btnOK->setEnabled(true);
    edtCodigo->setFocus();
    emit codigoSolicitado();
}

void TF_Sintegra::ProcessaConsulta()
{
    // The flag is set before the script runs, so the next finished load is taken as the answer
    // page by pageLoaded.
    m_answerPending = true;
    const std::optional<Sintegra::FormSpec> form = Sintegra::formFor(vEstado);
    if (!form) {
        // nothing to send: no answer will come
        m_answerPending = false;
        // m_error is set here without falha. The next mostra finds it, skips the modal wait and
        // reports it.
        m_error = Sintegra::msgSemFormulario(vEstado, QStringLiteral("Estado sem consulta"));
        return;
    }
    aguarda();
    QPointer<TF_Sintegra> self(this);
    m_page->runJavaScript(Sintegra::fillScript(*form, vInscricaoEstadual, edtCodigo->text()),
                          QWebEngineScript::ApplicationWorld, [self](const QVariant &v) {
                              // A callback arriving after a failure, a cancel or the answer page
                              // finds m_answerPending cleared and does nothing. Any result other
                              // than "ok" is taken as the reason the form could not be filled.
                              if (!self || !self->m_answerPending)
                                  return;
                              const QString r = v.toString();
                              if (r != QLatin1String("ok"))
                                  self->falha(Sintegra::msgSemFormulario(self->vEstado, r.isEmpty() ? QStringLiteral("?") : r));
                          });
}

// The answer map must contain fonts, and a size entry is reported as an answer too large, with
// that size. The situation is taken from the fonts list at the state's offset, and the trimmed
// body is kept as UTF-8 for the attachment.
void TF_Sintegra::ValidaResultado(const QVariant &answer)
{
    m_wait.stop();
    if (!m_error.isEmpty())
        return;
    const QVariantMap m = answer.toMap();
    if (!m.contains(QStringLiteral("fonts"))) {
        falha(Sintegra::msgFalhaPagina(vEstado, QStringLiteral("a resposta não pôde ser lida")));
        return;
    }
    if (m.contains(QStringLiteral("size"))) {
        falha(Sintegra::msgRespostaGrande(vEstado, m.value(QStringLiteral("size")).toLongLong()));
        return;
    }
    vResultadoPesquisa = Sintegra::situationFrom(m.value(QStringLiteral("fonts")).toStringList(),
                                                 Sintegra::situationOffset(vEstado));
    vSituacaoPesquisa = Sintegra::isActive(vResultadoPesquisa);
    vHTMLStream = m.value(QStringLiteral("body")).toString().trimmed().toUtf8();
    vHTMLFile = QStringLiteral("result.html");
    // The result of this extra script for RJ is not awaited; the dialog is accepted right away.
    if (vEstado == QLatin1String("RJ"))
        m_page->runJavaScript(Sintegra::followUpScript(), QWebEngineScript::ApplicationWorld);
    accept();
}

// The second argument is ignored; the page body stored by the last lookup is what gets attached.
void TF_Sintegra::inclui_anexo(double codigo_cliente, const QString &, const QString &observacao,
                               const QString &situacao)
{
    Sintegra::inclui_anexo(codigo_cliente, vHTMLStream, observacao, situacao);
}
