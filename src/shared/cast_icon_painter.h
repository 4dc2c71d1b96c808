#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace calyra {

// The icons of casting (devices, the cast sheet's actions), drawn on a 24 × 24 grid scaled into
// `bounds`. Returns false for a name this set does not know, which draws nothing.
bool paintCastIcon(QPainter &painter, const QString &name, const QColor &color, const QRectF &bounds);

} // namespace calyra
