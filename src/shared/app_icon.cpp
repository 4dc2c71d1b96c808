/*
 * Draws one named icon as a scene-graph texture. A change of name, colour, size or device pixel
 * ratio schedules a repaint. updatePaintNode asks iconTexture for a texture at the item's size in
 * device pixels and reuses the previous node when there is one.
 */
#include "shared/app_icon.h"

#include "shared/icon_textures.h"
#include "shared/shared_texture_node.h"

#include <QQuickWindow>
#include <QSGTexture>

#include <cmath>

namespace calyra {

AppIcon::AppIcon(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Without this flag, updatePaintNode is never called.
    setFlag(ItemHasContents);
    setImplicitSize(24, 24);
    setAntialiasing(true);
}

void AppIcon::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
    update();
}

void AppIcon::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void AppIcon::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Only a change of size needs a new texture; a move keeps the drawing.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void AppIcon::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // A new ratio needs a texture at a new pixel size.
    if (change == ItemDevicePixelRatioHasChanged)
        update();
}

QSGNode *AppIcon::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    const qreal ratio = window()->effectiveDevicePixelRatio();
    // Rounded up so no device pixel is cut off: a 24-unit side at ratio 1.3 needs 31.2 pixels and
    // gets 32.
    const QSize pixels(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    auto texture = iconTexture(window(), m_name, m_color, pixels, ratio);
    if (!texture) {
        // With no texture, the old node is dropped and nothing is drawn.
        delete oldNode;
        return nullptr;
    }
    auto *node = oldNode ? static_cast<SharedTextureNode *>(oldNode) : new SharedTextureNode(window());
    // The rectangle is the pixel size divided back by the ratio, so it can be slightly larger than
    // the item: 32 pixels at 1.3 give about 24.6 units.
    node->show(std::move(texture), QRectF(0, 0, pixels.width() / ratio, pixels.height() / ratio), smooth());
    return node;
}

} // namespace calyra
