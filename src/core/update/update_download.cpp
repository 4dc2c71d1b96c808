/*
 * Downloads an update artifact into a fresh temporary folder while hashing it, then checks its
 * size and SHA-256 against the announced ones. The address and digest are validated before any
 * folder is made. Each chunk from the stream is written, hashed and reported through `onProgress`.
 * The folder is kept and the path returned only after every check passes.
 */
#include "core/update/update_download.h"

#include "core/update/artifact_stream.h"
#include "core/update/update_verification_exception.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

using namespace std::chrono_literals;

namespace calyra {

namespace {

struct Text
{
    Q_DECLARE_TR_FUNCTIONS(UpdateDownload)
};

// Ten seconds to get the request out, and up to ten minutes of silence between chunks.
constexpr auto kConnectTimeout = 10s;
constexpr auto kReceiveTimeout = 600s;

// The download folder, deleted with everything in it unless the download is kept.
class DownloadFolder
{
public:
    DownloadFolder()
    {
        // `QTemporaryDir` replaces the XXXXXX suffix so that each download gets a new, uniquely
        // named folder.
        QTemporaryDir dir(QDir::tempPath() + QLatin1Char('/') + QLatin1String(updateFolderPrefix)
                          + QStringLiteral("XXXXXX"));
        if (!dir.isValid())
            throw std::runtime_error(dir.errorString().toStdString());
        // Auto-removal is off so the folder outlives this local object; its removal is left to the
        // destructor and `m_kept`.
        dir.setAutoRemove(false);
        m_path = dir.path();
    }
    ~DownloadFolder()
    {
        // Also removes the partly written file inside.
        if (!m_kept)
            QDir(m_path).removeRecursively();
    }
    DownloadFolder(const DownloadFolder &) = delete;
    DownloadFolder &operator=(const DownloadFolder &) = delete;

    [[nodiscard]] const QString &path() const { return m_path; }
    void keep() { m_kept = true; }

private:
    QString m_path;
    bool m_kept = false;
};

std::runtime_error fileFailure(const QFile &file)
{
    return std::runtime_error(file.errorString().toStdString());
}

UpdateVerificationException sizeMismatch(qint64 expected, qint64 received)
{
    return UpdateVerificationException(
        Text::tr("Taille du fichier invalide (attendue %1, reçue %2).").arg(expected).arg(received));
}

} // namespace

QCoro::Task<QString> downloadArtifactAndVerify(UpdateInfo info, UpdateProgress onProgress)
{
    // An empty optional and plain whitespace both count as missing.
    const QString url = info.downloadUrl.value_or(QString()).trimmed();
    if (url.isEmpty())
        throw UpdateVerificationException(Text::tr("URL de téléchargement manquante"));

    const std::optional<QString> announcedDigest = normalizedSha256(info.sha256);
    if (!announcedDigest)
        throw UpdateVerificationException(Text::tr("Empreinte SHA-256 absente ou invalide."));
    const QString &expectedDigest = *announcedDigest;

    // Destroyed in reverse order on any failure: the transfer is cancelled, the file closed,
    // then the folder removed.
    DownloadFolder folder;
    // `updateFileName` keeps the name inside the folder; a missing name gives the fallback.
    const QString path = QDir::toNativeSeparators(folder.path() + QLatin1Char('/') + updateFileName(info.fileName));
    QFile file(path);
    ArtifactStream stream(kConnectTimeout, kReceiveTimeout);

    // Failed connections, refused statuses and bad redirects throw here, before the file is
    // opened.
    co_await stream.open(QUrl(url));
    // A 204 or 205, or a declared length of 0, is refused before anything is written.
    if (!stream.hasBody())
        throw UpdateVerificationException(Text::tr("Réponse de téléchargement vide"));

    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw fileFailure(file);
    // 0 means the size is unknown and turns both size checks off.
    const qint64 expectedSize = info.size.value_or(0);
    qint64 received = 0;
    for (;;) {
        const std::optional<QByteArray> chunk = co_await stream.next();
        if (!chunk)
            break;
        if (file.write(*chunk) != chunk->size())
            throw fileFailure(file);
        digest.addData(*chunk);
        received += chunk->size();
        // Reported after the write, so the count matches what is on disk.
        if (onProgress)
            onProgress(received, expectedSize);
        // A body longer than announced can only fail; stop before it fills the disk.
        if (expectedSize > 0 && received > expectedSize)
            throw sizeMismatch(expectedSize, received);
    }
    file.close();
    // Checked after closing, so a failure while closing is not taken for success.
    if (file.error() != QFileDevice::NoError)
        throw fileFailure(file);

    // With an announced size of 1000, a body of 999 fails here; one of 1001 already failed in the
    // loop.
    if (expectedSize > 0 && received != expectedSize)
        throw sizeMismatch(expectedSize, received);
    // Lower-case hex, the same form `normalizedSha256` gives the announced digest, so a plain
    // string comparison decides.
    const QString actualDigest = QString::fromLatin1(digest.result().toHex());
    if (actualDigest != expectedDigest) {
        throw UpdateVerificationException(
            Text::tr("Empreinte SHA-256 invalide (attendue %1, obtenue %2)").arg(expectedDigest, actualDigest));
    }
    // Only now is the folder kept; any throw above leaves it to be removed.
    folder.keep();
    co_return path;
}

} // namespace calyra
