/*
 * Caches icon textures by window, name, colour and pixel size, so items showing the same icon
 * share one scene-graph texture. On a miss, iconTexture draws the icon into an image and uploads
 * it through the window. It then records the texture as a weak reference, so the cache never keeps
 * a texture alive; the callers' shared pointers do. A process-wide mutex guards the table for
 * lookups and inserts; the drawing runs outside it.
 */
#include "shared/icon_textures.h"

#include "app/icon_painter.h"
#include "shared/cast_icon_painter.h"
#include "shared/media_icon_painter.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QQuickWindow>
#include <QSGTexture>

namespace calyra {

namespace {

struct IconKey
{
    // Part of the key because each texture comes from this window's createTextureFromImage.
    const QQuickWindow *window;
    QString name;
    // Stored as rgba, so two QColors with the same components find the same entry.
    QRgb color;
    QSize pixels;

    friend bool operator==(const IconKey &, const IconKey &) = default;
};

// Hashes width and height separately, together with the other key fields.
size_t qHash(const IconKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.window, key.name, key.color, key.pixels.width(), key.pixels.height());
}

// Windows may render on threads of their own; an entry lives while some node shows it.
struct Store
{
    QMutex mutex;
    QHash<IconKey, std::weak_ptr<QSGTexture>> entries;

    void dropUnused()
    {
        entries.removeIf([](const auto &entry) { return entry.value().expired(); });
    }
};

Store &store()
{
    // A function-local static, so the one Store is built on first use.
    static Store instance;
    return instance;
}

QImage drawIcon(const QString &name, const QColor &color, QSize pixels, qreal pixelRatio)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Bounds are in logical units: 48 × 48 pixels at ratio 2 gives 24 × 24, the same as 24 × 24
    // pixels at ratio 1.
    const QRectF bounds(QPointF(0, 0), QSizeF(pixels) / pixelRatio);
    // The sets are tried in this order and the first that knows the name draws it; a name none of
    // them knows yields a null image.
    if (!paintMediaIcon(painter, name, color, bounds) && !paintCastIcon(painter, name, color, bounds)
        && !paintIcon(painter, name, color, bounds))
        return {};
    return image;
}

} // namespace

std::shared_ptr<QSGTexture> iconTexture(QQuickWindow *window, const QString &name, const QColor &color, QSize pixels,
                                        qreal pixelRatio)
{
    if (!window || pixels.isEmpty() || name.isEmpty())
        return {};
    const IconKey key{window, name, color.rgba(), pixels};
    Store &icons = store();
    {
        const QMutexLocker lock(&icons.mutex);
        // A missing key gives an empty weak pointer, and an expired one locks to null as well;
        // both fall through to drawing.
        if (auto shown = icons.entries.value(key).lock())
            return shown;
    }
    const QImage image = drawIcon(name, color, pixels, pixelRatio);
    if (image.isNull())
        return {};
    std::shared_ptr<QSGTexture> texture(window->createTextureFromImage(image));
    const QMutexLocker lock(&icons.mutex);
    // Expired entries are swept only once the table holds 256, so below that size they stay in it.
    if (icons.entries.size() >= 256)
        icons.dropUnused(); // colours that were animated through, icons no longer shown
    icons.entries.insert(key, texture);
    return texture;
}

} // namespace calyra
