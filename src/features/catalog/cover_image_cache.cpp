#include "features/catalog/cover_image_cache.h"

#include "core/api/http_transport.h"
#include "core/session/session_state.h"
#include "core/settings/settings_repository.h"
#include "core/utils/media_urls.h"

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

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
    std::optional<QImage> image;
    std::exception_ptr error;
    bool done = false;

Q_SIGNALS:
    void finished();
};

namespace {

QImage decodeCover(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > CoverImageCache::maxImageSide || size.height() > CoverImageCache::maxImageSide))
        reader.setScaledSize(size.scaled(CoverImageCache::maxImageSide, CoverImageCache::maxImageSide, Qt::KeepAspectRatio));
    return reader.read();
}

} // namespace

CoverImageCache::CoverImageCache(SettingsRepository &settings, SessionState &session, Limits limits, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_session(session)
    , m_limits(limits)
    , m_network(std::make_shared<QNetworkAccessManager>())
{
    connect(&session, &SessionState::authTokenChanged, this, &CoverImageCache::clear);
}

CoverImageCache::~CoverImageCache() = default;

QCoro::Task<QImage> CoverImageCache::image(QString address)
{
    if (auto hit = cached(address))
        co_return *hit;
    std::shared_ptr<CoverLoad> pending = m_pending.value(address);
    if (!pending) {
        pending = std::make_shared<CoverLoad>();
        m_pending.insert(address, pending);
        fetch(address, pending, m_generation);
    }
    if (!pending->done)
        co_await qCoro(pending.get(), &CoverLoad::finished);
    if (pending->error)
        std::rethrow_exception(pending->error);
    // A copy: QCoro's co_return moves from a non-const lvalue, and others wait on the same load.
    const QImage image = *pending->image;
    co_return image;
}

QCoro::Task<> CoverImageCache::fetch(QString address, std::shared_ptr<CoverLoad> pending, quint64 generation)
{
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
        const QByteArray bytes = response.bytes;
        // Decoding a large picture takes milliseconds the interface should not wait for.
        auto decode = [bytes] { return decodeCover(bytes); };
        QFuture<QImage> decoding = QtConcurrent::run(decode);
        const QImage image = co_await decoding;
        if (image.isNull())
            throw std::runtime_error("cover is not a readable image");
        pending->image = image;
    } catch (...) {
        pending->error = std::current_exception();
    }
    pending->done = true;
    if (self && self->m_generation == generation) {
        self->m_pending.remove(address);
        if (pending->image)
            self->insert(address, *pending->image);
    }
    Q_EMIT pending->finished();
}

std::optional<QImage> CoverImageCache::cached(const QString &address)
{
    auto it = m_entries.find(address);
    if (it == m_entries.end())
        return std::nullopt;
    m_recent.splice(m_recent.begin(), m_recent, it->recent);
    return it->image;
}

void CoverImageCache::insert(const QString &address, const QImage &image)
{
    const qint64 cost = image.sizeInBytes();
    if (cost > m_limits.maxBytes || m_limits.maxEntries < 1)
        return;
    if (auto old = m_entries.find(address); old != m_entries.end()) {
        m_bytes -= old->cost;
        m_recent.erase(old->recent);
        m_entries.erase(old);
    }
    m_recent.push_front(address);
    m_entries.insert(address, Entry{image, cost, m_recent.begin()});
    m_bytes += cost;
    evictBeyondLimits();
}

void CoverImageCache::evictBeyondLimits()
{
    while (!m_recent.empty() && (count() > m_limits.maxEntries || m_bytes > m_limits.maxBytes)) {
        const auto it = m_entries.find(m_recent.back());
        m_bytes -= it->cost;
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
    m_pending.clear();
    Q_EMIT cleared();
}

} // namespace calyra

#include "cover_image_cache.moc"
