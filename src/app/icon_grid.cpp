/*
 * Shared helpers for icon tables: pen and brush presets that set colour and style together, a
 * builder for straight-edged paths, and a lookup that draws a named entry by mapping its 24-unit
 * grid into a rectangle.
 */
#include "app/icon_grid.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace calyra::icon {

void stroke(QPainter &painter, const QColor &color, qreal width)
{
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
}

void fill(QPainter &painter, const QColor &color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
}

// The first point starts the path, so the list must hold at least one; with closed false the path
// stays an open polyline.
QPainterPath polygon(std::initializer_list<QPointF> points, bool closed)
{
    QPainterPath path;
    auto it = points.begin();
    path.moveTo(*it);
    for (++it; it != points.end(); ++it)
        path.lineTo(*it);
    if (closed)
        path.closeSubpath();
    return path;
}

bool paintFromTable(const Table &table, QPainter &painter, const QString &name, const QColor &color,
                    const QRectF &bounds)
{
    const auto it = table.constFind(name);
    if (it == table.constEnd() || bounds.isEmpty())
        return false;
    // save and restore keep the caller's transform, pen, brush and hints unchanged by the drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Scaling by the shorter side keeps the grid square; e.g. bounds 48 × 32 give scale 32/24 ≈
    // 1.33, and the translation puts grid point (12, 12) on the rectangle's centre.
    const qreal scale = std::min(bounds.width(), bounds.height()) / 24.0;
    painter.translate(bounds.center() - QPointF(12 * scale, 12 * scale));
    painter.scale(scale, scale);
    (*it)(painter, color);
    painter.restore();
    return true;
}

} // namespace calyra::icon
