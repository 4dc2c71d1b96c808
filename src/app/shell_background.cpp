#include "app/shell_background.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace calyra {

ShellBackground::ShellBackground(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setOpaquePainting(true);
}

void ShellBackground::setDark(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    Q_EMIT darkChanged();
    update();
}

void ShellBackground::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // A gradient this smooth looks the same drawn at a quarter of the size and scaled up, and
    // a window-sized image costs megabytes (twice over, when drawn without a GPU).
    constexpr qreal scale = 4;
    setTextureSize(QSize(std::max(1, int(std::ceil(newGeometry.width() / scale))),
                         std::max(1, int(std::ceil(newGeometry.height() / scale)))));
}

void ShellBackground::paint(QPainter *painter)
{
    const QRectF bounds = boundingRect();
    // Centre at (0.5, -0.85) in alignment coordinates (-1..1 across each side); the radius is
    // 1.15 times the shorter side.
    const QPointF centre(bounds.width() * (0.5 + 1) / 2, bounds.height() * (-0.85 + 1) / 2);
    const qreal radius = 1.15 * std::min(bounds.width(), bounds.height());
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(0, QColor::fromRgb(m_dark ? 0x121D38 : 0xF1EEFF));
    gradient.setColorAt(1, QColor::fromRgb(m_dark ? 0x07101E : 0xFAFAFC));
    painter->fillRect(bounds, gradient);
}

} // namespace calyra
