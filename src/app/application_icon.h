#pragma once

#include <QRectF>

class QPainter;

namespace calyra {

// The application's icon as the desktop shows it: the mark in ink on a rounded tile shaded from
// violet to cyan, the same art as the bundled logo picture, scaled into `bounds`.
void paintApplicationIcon(QPainter &painter, const QRectF &bounds);

} // namespace calyra
