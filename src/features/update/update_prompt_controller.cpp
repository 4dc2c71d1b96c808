/*
 * Runs the start-up update offer and the download dialog as coroutines that suspend on this
 * object's own signals. runStartupCheck sets m_offer and waits for promptClosed, which later() and
 * accept() raise through closePrompt. showDownloadDialog fills the progress fields and, after a
 * failure, waits for downloadClosed from closeDownload. Each resumption checks a QPointer to this
 * object, because the controller may be destroyed while a check, a download or a wait is pending.
 * m_downloadOpen keeps the download dialog to one at a time.
 */
#include "features/update/update_prompt_controller.h"

#include "core/reactive/data_source_base.h"
#include "core/reactive/next_emission.h"
#include "core/update/update_service.h"
#include "core/update/update_verification_exception.h"

#include <QDesktopServices>

namespace calyra {

namespace {

// How long the fallback note stays in the message bar, in milliseconds.
constexpr int kMessageMs = 4000;

QString failureText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const UpdateVerificationException &refused) {
        return refused.message();
    } catch (...) {
        return errorTextOf(error);
    }
}

} // namespace

UpdatePromptController::UpdatePromptController(Check check, Download download, OpenFile openFile, QObject *parent)
    : QObject(parent)
    , m_check(std::move(check))
    , m_download(download ? std::move(download) : Download(downloadArtifactAndVerify))
    , m_openFile(openFile ? std::move(openFile)
                          : OpenFile([](const QUrl &url) { return QDesktopServices::openUrl(url); }))
{
}

UpdatePromptController::~UpdatePromptController() = default;

QCoro::Task<> UpdatePromptController::runStartupCheck(QObject *screen)
{
    QPointer<UpdatePromptController> self(this);
    const QPointer<QObject> asking(screen);
    const bool hadScreen = screen != nullptr;

    std::optional<UpdateInfo> info;
    try {
        const Check check = m_check;
        // The function is copied before awaiting, so the pending call does not depend on m_check,
        // which is destroyed with the object.
        info = co_await check();
    } catch (...) {
        // Any failing check is swallowed: start-up goes on without an offer.
        co_return;
    }
    // hadScreen separates a screen that was never given from one that has since been destroyed;
    // only the destroyed one cancels the offer.
    if (!self || !info || !info->available || (hadScreen && !asking))
        co_return;

    // A start-up that runs again while the prompt is still up waits for that same prompt.
    const bool opened = !self->m_offer;
    // A run that finds a prompt already up keeps the existing offer and never downloads; only the
    // run that opened the prompt acts on accept.
    if (opened) {
        self->m_offer = info;
        Q_EMIT self->promptChanged();
    }
    const bool accepted = co_await nextValue(self.data(), &UpdatePromptController::promptClosed);
    if (self && accepted && opened)
        self->downloadAndInstall(*info, asking, hadScreen);
}

void UpdatePromptController::later()
{
    closePrompt(false);
}

void UpdatePromptController::accept()
{
    closePrompt(true);
}

void UpdatePromptController::closePrompt(bool accepted)
{
    // Without an open prompt the call does nothing and raises no promptClosed.
    if (!m_offer)
        return;
    // The offer is cleared before promptClosed, so a run resumed by that signal sees the prompt
    // closed.
    m_offer.reset();
    Q_EMIT promptChanged();
    Q_EMIT promptClosed(accepted);
}

// The dialog stays above every page, so the file is opened and the fallback note shown even
// after start-up has moved on from the screen that asked.
QCoro::Task<> UpdatePromptController::downloadAndInstall(UpdateInfo info, QPointer<QObject> screen, bool hadScreen)
{
    // A screen that was given and has since been destroyed drops the download; when no screen was
    // given, it always proceeds.
    if (hadScreen && !screen)
        co_return;
    QPointer<UpdatePromptController> self(this);
    const std::optional<QString> path = co_await showDownloadDialog(info);
    if (!self || !path)
        co_return;
    // When the system cannot open the file, its path is shown so the user can still find it.
    if (!self->m_openFile(QUrl::fromLocalFile(*path)))
        Q_EMIT self->messageRequested(tr("Mise à jour vérifiée (SHA-256 OK). Fichier : %1").arg(*path), kMessageMs);
}

QCoro::Task<> UpdatePromptController::downloadAndOpen(UpdateInfo info, std::function<bool()> stillWanted)
{
    QPointer<UpdatePromptController> self(this);
    const std::optional<QString> path = co_await showDownloadDialog(info);
    // stillWanted is asked only after the dialog is done, so leaving the screen mid-download skips
    // only the opening.
    if (self && path && (!stillWanted || stillWanted()))
        self->m_openFile(QUrl::fromLocalFile(*path));
}

QCoro::Task<std::optional<QString>> UpdatePromptController::showDownloadDialog(UpdateInfo info)
{
    // A second request while the dialog is open gets nothing at once and leaves the first
    // untouched.
    if (m_downloadOpen)
        co_return std::nullopt;
    QPointer<UpdatePromptController> self(this);
    m_downloadOpen = true;
    // Reset before the first notification, so the dialog never shows figures or a failure from an
    // earlier download.
    m_received = 0;
    m_expected = 0;
    m_error.reset();
    Q_EMIT downloadChanged();

    // The callback keeps its own QPointer and ignores reports that arrive after the dialog closed
    // or the object died.
    const UpdateProgress onProgress = [self](qint64 received, qint64 expected) {
        if (!self || !self->m_downloadOpen)
            return;
        self->m_received = received;
        self->m_expected = expected;
        Q_EMIT self->downloadChanged();
    };
    std::optional<QString> path;
    std::exception_ptr error;
    try {
        // Copied for the same reason as the check: the member goes away with the object while the
        // download runs.
        const Download download = m_download;
        path = co_await download(std::move(info), onProgress);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return std::nullopt;
    if (path) {
        self->m_downloadOpen = false;
        Q_EMIT self->downloadChanged();
        co_return path;
    }
    // Reaching this point means the download threw. The dialog stays open with the failure text
    // until closeDownload raises downloadClosed.
    self->m_error = failureText(error);
    Q_EMIT self->downloadChanged();
    co_await nextEmission(self.data(), &UpdatePromptController::downloadClosed);
    co_return std::nullopt;
}

void UpdatePromptController::closeDownload()
{
    // Only a failed dialog can be closed; while the download runs, the call does nothing.
    if (!m_downloadOpen || !m_error)
        return;
    m_downloadOpen = false;
    Q_EMIT downloadChanged();
    Q_EMIT downloadClosed();
}

QString UpdatePromptController::promptText() const
{
    if (!m_offer)
        return {};
    if (!m_offer->version)
        return tr("Une nouvelle version est disponible.");
    return tr("Une nouvelle version (%1) est disponible.").arg(*m_offer->version);
}

QString UpdatePromptController::releaseNotes() const
{
    return m_offer ? m_offer->releaseNotes.value_or(QString()) : QString();
}

double UpdatePromptController::progress() const
{
    // A size of 0 or below means unknown, which also avoids dividing by zero.
    if (m_expected < 1)
        return 0.0;
    // For example, 3 MB of 12 MB gives 0.25; a received count above the expected one is capped at
    // 1.
    return qBound(0.0, double(m_received) / double(m_expected), 1.0);
}

QString UpdatePromptController::downloadTitle() const
{
    return m_error ? tr("Vérification échouée") : tr("Téléchargement…");
}

QString UpdatePromptController::downloadText() const
{
    if (m_error)
        return *m_error;
    if (m_expected < 1)
        return tr("Téléchargement et vérification SHA-256…");
    return tr("Vérification SHA-256 : %1 Mo / %2 Mo").arg(megabytes(m_received), megabytes(m_expected));
}

QString UpdatePromptController::megabytes(qint64 bytes)
{
    // For example, 1572864 bytes gives "1.5".
    return QString::number(double(bytes) / 1048576.0, 'f', 1);
}

} // namespace calyra
