/*
 * Loads cover pictures over HTTP with the media headers, keeps their encoded bytes in a
 * least-recently-used cache bounded by entry count and total bytes, and decodes them off the
 * interface thread. image awaits encoded, which answers from the cache, joins the load pending for
 * the address or starts fetch, so one CoverLoad serves every waiter for an address. A generation
 * counter, bumped by clear on each auth token change, keeps loads started before it out of the
 * cache.
 */
#include "features/catalog/cover_image_cache.h"

#include "core/api/http_transport.h"
#include "core/reactive/next_emission.h"
#include "core/session/session_state.h"
#include "core/settings/settings_repository.h"
#include "core/utils/media_urls.h"

#include <qcoro/qcorofuture.h>

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QtConcurrent>

#include <stdexcept>

namespace calyra {

// One load under way, shared by everyone waiting for its address.
class CoverLoad : public QObject
{
    Q_OBJECT

public:
    // Engaged only on success; error is set instead on failure, and done turns true after either,
    // before finished is emitted.
    std::optional<QByteArray> bytes;
    std::exception_ptr error;
    bool done = false;

Q_SIGNALS:
    void finished();
};

namespace {

// Only the header is read: enough to refuse what no view could draw, without decoding it.
bool looksLikeAPicture(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // Refuses a format the reader cannot read and any picture whose header gives no positive width
    // and height.
    return reader.canRead() && size.isValid() && !size.isEmpty();
}

} // namespace

QImage CoverImageCache::decode(const QByteArray &bytes, QSize size)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize own = reader.size();
    // When the header gives no size the picture is read at its own size, without scaling.
    if (!own.isValid())
        return reader.read();
    QSize target = own;
    if (size.isValid() && !size.isEmpty())
        target = own.scaled(size, Qt::KeepAspectRatioByExpanding).boundedTo(own);
    if (target.width() > maxImageSide || target.height() > maxImageSide)
        target = target.scaled(maxImageSide, maxImageSide, Qt::KeepAspectRatio);
    // Keeps both sides at least 1, so a very thin picture scaled down never gets a zero side.
    target = target.expandedTo(QSize(1, 1));
    if (target != own)
        reader.setScaledSize(target);
    return reader.read();
}

CoverImageCache::CoverImageCache(SettingsRepository &settings, SessionState &session, Limits limits, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_session(session)
    , m_limits(limits)
    , m_network(std::make_shared<QNetworkAccessManager>())
{
    // A new auth token empties the cache and forgets the pending loads.
    connect(&session, &SessionState::authTokenChanged, this, &CoverImageCache::clear);
}

CoverImageCache::~CoverImageCache() = default;

QCoro::Task<QImage> CoverImageCache::image(QString address, QSize size)
{
    const QByteArray bytes = co_await encoded(address);
    // Decoding a large picture takes milliseconds the interface should not wait for.
    auto decodeForView = [bytes, size] { return decode(bytes, size); };
    QFuture<QImage> decoding = QtConcurrent::run(decodeForView);
    const QImage image = co_await decoding;
    if (image.isNull())
        throw std::runtime_error("cover is not a readable image");
    co_return image;
}

QCoro::Task<QByteArray> CoverImageCache::encoded(QString address)
{
    // A hit also marks the address as most recently used.
    if (auto hit = cached(address))
        co_return *hit;
    std::shared_ptr<CoverLoad> pending = m_pending.value(address);
    if (!pending) {
        pending = std::make_shared<CoverLoad>();
        m_pending.insert(address, pending);
        fetch(address, pending, m_generation);
    }
    // Skipped when the load has already ended, for example when fetch failed before its first
    // suspension: finished was then already emitted and would never come again.
    if (!pending->done)
        co_await nextEmission(pending.get(), &CoverLoad::finished);
    // Every waiter on a failed load gets the same exception.
    if (pending->error)
        std::rethrow_exception(pending->error);
    // A copy: QCoro's co_return moves from a non-const lvalue, and others wait on the same load.
    const QByteArray bytes = *pending->bytes;
    co_return bytes;
}

QCoro::Task<> CoverImageCache::fetch(QString address, std::shared_ptr<CoverLoad> pending, quint64 generation)
{
    // The cache may be destroyed while the request runs; the guard and the shared network manager
    // keep the rest of this coroutine from touching it.
    QPointer<CoverImageCache> self(this);
    const std::shared_ptr<QNetworkAccessManager> network = m_network;

    HttpRequest request;
    request.path = address;
    request.responseType = HttpRequest::ResponseType::Bytes;
    request.connectTimeout = std::chrono::seconds(10);
    request.receiveTimeout = std::chrono::seconds(30);
    request.maxBodyBytes = m_limits.maxAnswerBytes;
    const auto headers = mediaRequestHeaders(m_settings.serverUrl(), m_session.authToken(), address);
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.setHeader(it.key().toUtf8(), it.value().toUtf8());

    try {
        const HttpResponse response = co_await sendRequest(*network, request);
        if (!looksLikeAPicture(response.bytes))
            throw std::runtime_error("cover is not a readable image");
        pending->bytes = response.bytes;
    } catch (...) {
        pending->error = std::current_exception();
    }
    pending->done = true;
    // A clear since this load started changed the generation, so the bytes are not cached and a
    // newer pending load for the address is not removed.
    if (self && self->m_generation == generation) {
        self->m_pending.remove(address);
        if (pending->bytes)
            self->insert(address, *pending->bytes);
    }
    // Emitted in every case, so waiters resume even after a clear or the cache's destruction.
    Q_EMIT pending->finished();
}

std::optional<QByteArray> CoverImageCache::cached(const QString &address)
{
    auto it = m_entries.find(address);
    if (it == m_entries.end())
        return std::nullopt;
    m_recent.splice(m_recent.begin(), m_recent, it->recent);
    return it->bytes;
}

void CoverImageCache::insert(const QString &address, const QByteArray &bytes)
{
    const qint64 cost = bytes.size();
    // A picture larger than the whole byte budget, or a zero entry limit, is not cached; the
    // waiters still get its bytes.
    if (cost > m_limits.maxBytes || m_limits.maxEntries < 1)
        return;
    if (auto old = m_entries.find(address); old != m_entries.end()) {
        m_bytes -= old->bytes.size();
        m_recent.erase(old->recent);
        m_entries.erase(old);
    }
    m_recent.push_front(address);
    m_entries.insert(address, Entry{bytes, m_recent.begin()});
    m_bytes += cost;
    evictBeyondLimits();
}

void CoverImageCache::evictBeyondLimits()
{
    // Evicts from the back of m_recent, the least recently used address: with maxEntries 2, a
    // third insert drops the oldest.
    while (!m_recent.empty() && (count() > m_limits.maxEntries || m_bytes > m_limits.maxBytes)) {
        const auto it = m_entries.find(m_recent.back());
        m_bytes -= it->bytes.size();
        m_entries.erase(it);
        m_recent.pop_back();
    }
}

void CoverImageCache::clear()
{
    ++m_generation;
    m_entries.clear();
    m_recent.clear();
    m_bytes = 0;
    // Loads under way still finish for their own waiters, but later requests start new loads.
    m_pending.clear();
    Q_EMIT cleared();
}

} // namespace calyra

#include "cover_image_cache.moc"
