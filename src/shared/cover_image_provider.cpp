#include "shared/cover_image_provider.h"

#include "features/catalog/cover_image_cache.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>

#include <memory>

namespace calyra {

namespace {

class CoverImageResponse;

// Scaled to cover `size` (cropping what overflows, centred) with rounded corners.
QImage shaped(const QImage &image, QSize size, qreal corner)
{
    if (size.width() <= 0 || size.height() <= 0)
        size = image.size();
    const QImage scaled = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal radius = corner * size.width();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
    painter.setClipPath(clip);
    const QPoint offset((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2);
    painter.drawImage(QPoint(0, 0), scaled, QRect(offset, size));
    return out;
}

// What the response and the cache's side share. Whoever finishes first (the answer, or a cancel
// from Qt Quick) emits `finished`; the response clears `response` when it goes, under the lock,
// so the cache's side never emits on a deleted object.
struct Exchange
{
    QMutex mutex;
    CoverImageResponse *response = nullptr;
    bool finished = false;
    QImage image;
};

class CoverImageResponse : public QQuickImageResponse
{
public:
    CoverImageResponse(std::shared_ptr<Exchange> exchange, QSize requestedSize, qreal corner)
        : m_exchange(std::move(exchange))
        , m_requestedSize(requestedSize)
        , m_corner(corner)
    {
        m_exchange->response = this;
    }

    ~CoverImageResponse() override
    {
        QMutexLocker lock(&m_exchange->mutex);
        m_exchange->response = nullptr;
    }

    QQuickTextureFactory *textureFactory() const override
    {
        QImage image;
        {
            QMutexLocker lock(&m_exchange->mutex);
            image = m_exchange->image;
        }
        // A cover that could not be had is one transparent pixel, not a failure: Qt Quick would
        // print every failed load, and the artwork shows its placeholder for either.
        if (image.isNull()) {
            QImage nothing(1, 1, QImage::Format_ARGB32_Premultiplied);
            nothing.fill(Qt::transparent);
            return QQuickTextureFactory::textureFactoryForImage(nothing);
        }
        // Shaped here, on the image thread.
        return QQuickTextureFactory::textureFactoryForImage(shaped(image, m_requestedSize, m_corner));
    }

    void cancel() override
    {
        {
            QMutexLocker lock(&m_exchange->mutex);
            if (m_exchange->finished)
                return;
            m_exchange->finished = true;
        }
        // Qt Quick deletes a response once it has finished; later, not from inside its own call.
        QMetaObject::invokeMethod(this, &QQuickImageResponse::finished, Qt::QueuedConnection);
    }

private:
    std::shared_ptr<Exchange> m_exchange;
    QSize m_requestedSize;
    qreal m_corner;
};

// Failures leave the image null: the view keeps its placeholder.
QCoro::Task<> answer(QPointer<CoverImageCache> cache, QString address, QSize size, std::shared_ptr<Exchange> exchange)
{
    QImage image;
    if (cache && !address.isEmpty()) {
        try {
            image = co_await cache->image(address, size);
        } catch (...) {
        }
    }
    QMutexLocker lock(&exchange->mutex);
    if (exchange->finished || !exchange->response)
        co_return;
    exchange->finished = true;
    exchange->image = image;
    Q_EMIT exchange->response->finished();
}

} // namespace

CoverImageProvider::CoverImageProvider(QObject *owner, std::function<CoverImageCache *()> cache)
    : m_owner(owner)
    , m_cache(std::move(cache))
{
}

QQuickImageResponse *CoverImageProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    auto exchange = std::make_shared<Exchange>();
    const Request request = requestOf(id);
    auto *response = new CoverImageResponse(exchange, requestedSize, request.corner);
    const QString address = request.address;
    // The cache lives on the interface thread and is only used there.
    const bool handedOver = QMetaObject::invokeMethod(
        m_owner.data(),
        [cacheOf = m_cache, address, requestedSize, exchange] { answer(cacheOf(), address, requestedSize, exchange); },
        Qt::QueuedConnection);
    if (!handedOver)
        response->cancel();
    return response;
}

QString CoverImageProvider::imageSource(const QString &address, int generation, qreal corner)
{
    const QByteArray encoded = address.toUtf8().toBase64(QByteArray::Base64UrlEncoding
                                                         | QByteArray::OmitTrailingEquals);
    const int thousandths = qBound(0, qRound(corner * 1000), 500);
    return QStringLiteral("image://%1/%2/%3/%4")
        .arg(QLatin1String(providerId))
        .arg(generation)
        .arg(thousandths)
        .arg(QString::fromLatin1(encoded));
}

CoverImageProvider::Request CoverImageProvider::requestOf(const QString &id)
{
    const QStringList parts = id.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(parts.at(2).toLatin1(),
                                                        QByteArray::Base64UrlEncoding
                                                            | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    return {QString::fromUtf8(*decoded), qBound(0, parts.at(1).toInt(), 500) / 1000.0};
}

} // namespace calyra
