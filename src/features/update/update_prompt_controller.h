#pragma once

#include "core/update/update_download.h"
#include "core/update/update_info.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace calyra {

// The update offer at start-up and the download dialog. Screens bind to its properties and
// forward the buttons; the flows themselves live here.
class UpdatePromptController : public QObject
{
    Q_OBJECT
    /// True while the prompt offering a newer build is shown.
    Q_PROPERTY(bool promptOpen READ promptOpen NOTIFY promptChanged)
    /// The prompt's sentence, with the offered version when the store gave one.
    Q_PROPERTY(QString promptText READ promptText NOTIFY promptChanged)
    /// The store's release notes; empty when there are none.
    Q_PROPERTY(QString releaseNotes READ releaseNotes NOTIFY promptChanged)
    /// True while the download dialog is shown.
    Q_PROPERTY(bool downloadOpen READ downloadOpen NOTIFY downloadChanged)
    /// True once the download or its verification failed; the dialog then offers "Fermer".
    Q_PROPERTY(bool failed READ failed NOTIFY downloadChanged)
    /// True while the announced size is unknown: the bar runs without a fill.
    Q_PROPERTY(bool indeterminate READ indeterminate NOTIFY downloadChanged)
    /// Bytes received ÷ bytes expected, 0 while the size is unknown.
    Q_PROPERTY(double progress READ progress NOTIFY downloadChanged)
    /// The dialog's title.
    Q_PROPERTY(QString downloadTitle READ downloadTitle NOTIFY downloadChanged)
    /// The line under the bar, or the failure's text once failed.
    Q_PROPERTY(QString downloadText READ downloadText NOTIFY downloadChanged)

public:
    using Check = std::function<QCoro::Task<std::optional<UpdateInfo>>()>;
    using Download = std::function<QCoro::Task<QString>(UpdateInfo, UpdateProgress)>;
    // Asks the system to open a local file; false when it could not.
    using OpenFile = std::function<bool(const QUrl &)>;

    explicit UpdatePromptController(Check check, Download download = {}, OpenFile openFile = {},
                                    QObject *parent = nullptr);
    ~UpdatePromptController() override;

    // Completes when no build is offered, when the check fails in any way, or once the prompt
    // has closed; it never waits for the download. When the prompt is accepted and `screen` (the
    // asking screen) is still there, the download dialog opens and, once the file is verified,
    // the system is asked to open it; when it cannot, the message bar shows the file's path.
    QCoro::Task<> runStartupCheck(QObject *screen = nullptr);

    // Opens the download dialog for `info`. Completes with the verified file's path, or nothing
    // when the download failed and the dialog was closed (or another dialog is already open).
    QCoro::Task<std::optional<QString>> showDownloadDialog(UpdateInfo info);
    // The dialog, then the verified file handed to the system while `stillWanted` (when given)
    // says the asking screen is still shown. No message when it cannot open it.
    QCoro::Task<> downloadAndOpen(UpdateInfo info, std::function<bool()> stillWanted = {});

    // "Plus tard", or a tap outside the prompt.
    Q_INVOKABLE void later();
    // "Mettre à jour".
    Q_INVOKABLE void accept();
    // "Fermer" of a failed download.
    Q_INVOKABLE void closeDownload();

    [[nodiscard]] bool promptOpen() const { return m_offer.has_value(); }
    [[nodiscard]] QString promptText() const;
    [[nodiscard]] QString releaseNotes() const;
    [[nodiscard]] bool downloadOpen() const { return m_downloadOpen; }
    [[nodiscard]] bool failed() const { return m_error.has_value(); }
    [[nodiscard]] bool indeterminate() const { return m_expected < 1; }
    [[nodiscard]] double progress() const;
    [[nodiscard]] QString downloadTitle() const;
    [[nodiscard]] QString downloadText() const;

    // Bytes as Mo (1 048 576 bytes) with one decimal and a full stop.
    [[nodiscard]] static QString megabytes(qint64 bytes);

Q_SIGNALS:
    void promptChanged();
    void downloadChanged();
    // A short note for the window's message bar.
    void messageRequested(const QString &text, int durationMs);
    void promptClosed(bool accepted);
    void downloadClosed();

private:
    QCoro::Task<> downloadAndInstall(UpdateInfo info, QPointer<QObject> screen, bool hadScreen);
    void closePrompt(bool accepted);

    Check m_check;
    Download m_download;
    OpenFile m_openFile;
    std::optional<UpdateInfo> m_offer;
    bool m_downloadOpen = false;
    qint64 m_received = 0;
    qint64 m_expected = 0;
    std::optional<QString> m_error;
};

} // namespace calyra
