/*
 * Paints the application icon: a square tile, centred in the bounds and inset by a small margin,
 * filled with a diagonal two-stop gradient and rounded, with the logo mark drawn over its middle.
 */
#include "app/application_icon.h"

#include "app/icon_painter.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace calyra {

void paintApplicationIcon(QPainter &painter, const QRectF &bounds)
{
    if (bounds.isEmpty())
        return;
    // The tile is square and sized from the shorter side. Bounds of 200×100 give side 100, margin
    // 4, and a 92×92 tile centred on the bounds.
    const qreal side = std::min(bounds.width(), bounds.height());
    // Icon themes expect a small margin around the tile so it sits with its neighbours.
    const qreal margin = side * 0.04;
    const QRectF tile(bounds.center().x() - side / 2 + margin, bounds.center().y() - side / 2 + margin,
                      side - 2 * margin, side - 2 * margin);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(tile.topLeft(), tile.bottomRight());
    shade.setColorAt(0, QColor(0xA7, 0x8B, 0xFA));
    shade.setColorAt(1, QColor(0x67, 0xD7, 0xF0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    const qreal radius = tile.width() * 0.2;
    painter.drawRoundedRect(tile, radius, radius);
    // Restoring here drops the pen, brush and antialiasing hint set above before paintLogoMark
    // draws the mark at 64% of the tile.
    painter.restore();

    const qreal markSide = tile.width() * 0.64;
    const QRectF mark(tile.center().x() - markSide / 2, tile.center().y() - markSide / 2, markSide, markSide);
    paintLogoMark(painter, QColor(0x07, 0x10, 0x1E), mark);
}

} // namespace calyra
