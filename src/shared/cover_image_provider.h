#pragma once

#include <QPointer>
#include <QQuickAsyncImageProvider>
#include <QString>

#include <functional>

namespace calyra {

class CoverImageCache;

// Serves "image://cover/<generation>/<corner>/<address in base64url>" from the cover cache: the
// picture scaled to cover the requested size, its corners rounded to <corner> thousandths of its
// width, so views need no clipping effect. The generation only makes views ask again after a
// change of token; the cache keys by address alone. Requests arrive on Qt Quick's image thread
// and are handed to the cache on the owner's thread.
class CoverImageProvider : public QQuickAsyncImageProvider
{
public:
    static constexpr char providerId[] = "cover";

    // `cache` is asked on `owner`'s thread for the cache in force, for each request.
    CoverImageProvider(QObject *owner, std::function<CoverImageCache *()> cache);

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    struct Request
    {
        QString address;
        // Corner radius ÷ width.
        qreal corner = 0;
    };

    // The image source of `address` in `generation`, for QML.
    [[nodiscard]] static QString imageSource(const QString &address, int generation, qreal corner);
    // What a request id asks for; an empty address when the id is not one of ours.
    [[nodiscard]] static Request requestOf(const QString &id);

private:
    QPointer<QObject> m_owner;
    std::function<CoverImageCache *()> m_cache;
};

} // namespace calyra
