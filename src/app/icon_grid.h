#pragma once

#include <QColor>
#include <QHash>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <functional>
#include <initializer_list>

class QPainter;

namespace calyra::icon {

// One icon, drawn on a 24 × 24 grid in one colour.
using Drawing = std::function<void(QPainter &, const QColor &)>;
using Table = QHash<QString, Drawing>;

void stroke(QPainter &painter, const QColor &color, qreal width = 2);
void fill(QPainter &painter, const QColor &color);
QPainterPath polygon(std::initializer_list<QPointF> points, bool closed = true);

// Draws `name` from `table`, its grid scaled into `bounds` and centred; false when the table
// lacks the name or the bounds are empty.
bool paintFromTable(const Table &table, QPainter &painter, const QString &name, const QColor &color,
                    const QRectF &bounds);

} // namespace calyra::icon
