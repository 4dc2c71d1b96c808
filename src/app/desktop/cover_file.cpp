/*
 * Keeps one local copy of the current cover image. show() bumps a generation counter and clears
 * the old file, then load() fetches the bytes asynchronously and writes them under the folder.
 * setPath publishes the new path and deletes the file it replaces. A fetch whose generation no
 * longer matches is dropped, so only the latest address can become the path.
 */
#include "app/desktop/cover_file.h"

#include "app/desktop/desktop_log.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPointer>
#include <QSaveFile>

namespace calyra {

namespace {

// The name hashes the address, not the bytes, so one address always maps to one file name. The
// extension comes from sniffing the image format, or "img" when the reader recognizes none; a PNG,
// for example, becomes cover-<24 hex digits>.png.
QString fileNameFor(const QString &address, const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader(&buffer).format();
    const QByteArray hash = QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QStringLiteral("cover-%1.%2")
        .arg(QString::fromLatin1(hash), format.isEmpty() ? QStringLiteral("img") : QString::fromLatin1(format));
}

} // namespace

CoverFile::CoverFile(QString folder, Fetch fetch, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_fetch(std::move(fetch))
{
}

CoverFile::~CoverFile()
{
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

void CoverFile::show(const QString &address)
{
    if (address == m_address)
        return;
    m_address = address;
    // Incrementing before the fetch starts marks any load still in flight as stale.
    const quint64 generation = ++m_generation;
    // Clears the old file at once, so the path never names the previous cover while the new one
    // loads.
    setPath({});
    if (!address.isEmpty())
        load(address, generation);
}

QCoro::Task<> CoverFile::load(QString address, quint64 generation)
{
    // The object can be destroyed while the fetch is awaited; members are touched only after this
    // guard is checked.
    QPointer<CoverFile> self(this);
    QByteArray bytes;
    try {
        bytes = co_await m_fetch(address);
    } catch (const std::exception &e) {
        if (self)
            qCInfo(lcDesktop) << "no cover for the media controls:" << e.what();
        co_return;
    }
    // A newer show() or destruction during the await discards these bytes.
    if (!self || generation != m_generation)
        co_return;
    if (!QDir().mkpath(m_folder)) {
        qCWarning(lcDesktop) << "cannot create" << m_folder;
        co_return;
    }
    const QString path = QDir(m_folder).filePath(fileNameFor(address, bytes));
    // QSaveFile writes to a temporary file and renames it on commit, so a half-written file never
    // appears at the path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qCWarning(lcDesktop) << "cannot write" << path << file.errorString();
        co_return;
    }
    setPath(path);
}

void CoverFile::setPath(const QString &path)
{
    // Same path: nothing is deleted and no signal is sent.
    if (path == m_path)
        return;
    if (!m_path.isEmpty())
        QFile::remove(m_path);
    m_path = path;
    Q_EMIT pathChanged();
}

} // namespace calyra
