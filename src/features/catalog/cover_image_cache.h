#pragma once

#include "core/utils/image_cache_limits.h"

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>

#include <list>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace calyra {

class CoverLoad;
class SessionState;
class SettingsRepository;

// Cover images by address: the answers' compressed bytes, most recently used kept within a count
// and a byte budget, decoded on demand at the size the view draws (Qt Quick keeps that small
// result), so a screenful of large covers costs what is drawn. One load runs per address however
// many views ask for it. The bearer token goes only to addresses on the
// configured server's origin; it is decided per request, so it is not part of the key. A change
// of token empties the cache, and loads still under way then are not kept.
class CoverImageCache : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        int maxEntries = imageCacheMaxEntries;
        qint64 maxBytes = imageCacheMaxBytes;
        // A cover's answer, announced or as it arrives; a larger one is aborted and not shown.
        qint64 maxAnswerBytes = 16 * 1024 * 1024;
    };

    // Larger pictures are scaled down when decoded: no view draws a cover bigger than this.
    static constexpr int maxImageSide = 1024;

    // What decoding `bytes` for a view of `size` gives: scaled to cover it (no larger than the
    // picture, nor than maxImageSide); the picture's own size, within that bound, without one.
    [[nodiscard]] static QImage decode(const QByteArray &bytes, QSize size = {});

    CoverImageCache(SettingsRepository &settings, SessionState &session, Limits limits, QObject *parent = nullptr);
    CoverImageCache(SettingsRepository &settings, SessionState &session, QObject *parent = nullptr)
        : CoverImageCache(settings, session, Limits{}, parent)
    {
    }
    ~CoverImageCache() override;

    // The picture decoded for a view of `size` (see decode()) on a worker thread. Throws the
    // transport failure, or std::runtime_error when the answer is not an image. Failures are not
    // kept: a later call asks again.
    QCoro::Task<QImage> image(QString address, QSize size = {});
    // The answer's bytes, checked to be a picture but not decoded.
    QCoro::Task<QByteArray> encoded(QString address);

    // The kept bytes, marked as just used.
    [[nodiscard]] std::optional<QByteArray> cached(const QString &address);
    [[nodiscard]] int count() const { return static_cast<int>(m_entries.size()); }
    [[nodiscard]] qint64 bytes() const { return m_bytes; }

    void clear();

Q_SIGNALS:
    // After clear(): views holding images should ask again.
    void cleared();

private:
    struct Entry
    {
        QByteArray bytes;
        std::list<QString>::iterator recent;
    };

    QCoro::Task<> fetch(QString address, std::shared_ptr<CoverLoad> pending, quint64 generation);
    void insert(const QString &address, const QByteArray &bytes);
    void evictBeyondLimits();

    SettingsRepository &m_settings;
    SessionState &m_session;
    Limits m_limits;
    // Shared with running loads, so a load outlives the cache without its network going away.
    std::shared_ptr<QNetworkAccessManager> m_network;
    QHash<QString, Entry> m_entries;
    std::list<QString> m_recent; // most recent first
    qint64 m_bytes = 0;
    QHash<QString, std::shared_ptr<CoverLoad>> m_pending;
    quint64 m_generation = 0;
};

} // namespace calyra
