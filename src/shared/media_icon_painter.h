#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace calyra {

// The icons of the shared pieces, screens and menus (transport, favourites, playlists, albums),
// drawn on a 24 × 24 grid scaled into `bounds`. Returns false for a name this set does not know,
// which draws nothing; the application's own set (icon_painter.h) holds the others.
bool paintMediaIcon(QPainter &painter, const QString &name, const QColor &color, const QRectF &bounds);

} // namespace calyra
