#include "app/shell_background.h"

#include "shared/shared_texture_node.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QRadialGradient>
#include <QSGTexture>

#include <algorithm>
#include <cmath>

namespace calyra {

namespace {

// A gradient this smooth looks the same drawn at a quarter of the size and scaled up, and a
// window-sized image costs megabytes without a GPU.
constexpr qreal drawingScale = 4;

QImage drawGradient(QSizeF size, bool dark)
{
    QImage image(std::max(1, int(std::ceil(size.width() / drawingScale))),
                 std::max(1, int(std::ceil(size.height() / drawingScale))), QImage::Format_RGB32);
    QPainter painter(&image);
    painter.scale(image.width() / size.width(), image.height() / size.height());
    // Centre at (0.5, -0.85) in alignment coordinates (-1..1 across each side); the radius is
    // 1.15 times the shorter side.
    const QPointF centre(size.width() * (0.5 + 1) / 2, size.height() * (-0.85 + 1) / 2);
    QRadialGradient gradient(centre, 1.15 * std::min(size.width(), size.height()));
    gradient.setColorAt(0, QColor::fromRgb(dark ? 0x121D38 : 0xF1EEFF));
    gradient.setColorAt(1, QColor::fromRgb(dark ? 0x07101E : 0xFAFAFC));
    painter.fillRect(QRectF(QPointF(0, 0), size), gradient);
    return image;
}

} // namespace

ShellBackground::ShellBackground(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void ShellBackground::setDark(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    m_stale = true;
    Q_EMIT darkChanged();
    update();
}

void ShellBackground::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() == oldGeometry.size())
        return;
    m_stale = true;
    update();
}

QSGNode *ShellBackground::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    if (width() <= 0 || height() <= 0) {
        delete oldNode;
        return nullptr;
    }
    auto *node = static_cast<SharedTextureNode *>(oldNode);
    if (!node) {
        node = new SharedTextureNode(window());
        m_stale = true;
    }
    auto texture = node->texture();
    if (m_stale) {
        texture.reset(window()->createTextureFromImage(drawGradient(size(), m_dark)));
        m_stale = false;
    }
    node->show(std::move(texture), boundingRect(), true);
    return node;
}

} // namespace calyra
