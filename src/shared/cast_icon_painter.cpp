/*
 * Draws the casting icons by name on a 24 × 24 grid. A table, built once, maps each name to a
 * function that paints that shape with the given colour. Each entry switches between the `stroke`
 * and `fill` pen setups as it draws outlines and solid parts. `paintCastIcon` hands the table to
 * the shared table painter, which fits the grid into `bounds`.
 */
#include "shared/cast_icon_painter.h"

#include "app/icon_grid.h"

#include <QPainter>
#include <QPainterPath>

namespace calyra {

namespace {

using icon::fill;
using icon::polygon;
using icon::stroke;

// Paints a solid disc of radius 10 centred on the grid, with `glyph` cut out of it so the
// background shows through. The glyph must lie inside the disc to appear as a hole.
void circledGlyph(QPainter &p, const QColor &c, const QPainterPath &glyph)
{
    fill(p, c);
    QPainterPath disc;
    disc.addEllipse(QPointF(12, 12), 10, 10);
    p.drawPath(disc.subtracted(glyph));
}

const icon::Table &icons()
{
    // A function-local static, so the table is built on the first call only and shared by every
    // later call.
    static const icon::Table table{
        {QStringLiteral("smartphone_rounded"),
         [](QPainter &p, const QColor &c) {
             stroke(p, c);
             p.drawRoundedRect(QRectF(6.5, 2.5, 11, 19), 2, 2);
             fill(p, c);
             p.drawEllipse(QPointF(12, 18), 1.1, 1.1);
         }},
        {QStringLiteral("link_off_rounded"),
         [](QPainter &p, const QColor &c) {
             stroke(p, c);
             // Qt arc angles are in sixteenths of a degree, counted counter-clockwise from three
             // o'clock. So 90° with a 180° span is the left half of the circle centred at (6, 12),
             // running from (6, 8) to (6, 16), where the two lines join it.
             p.drawArc(QRectF(2, 8, 8, 8), 90 * 16, 180 * 16);
             p.drawLine(QLineF(6, 8, 9, 8));
             p.drawLine(QLineF(6, 16, 9, 16));
             // Starting at −90° with a 180° span gives the right half of the circle centred at
             // (18, 12), mirroring the left link.
             p.drawArc(QRectF(14, 8, 8, 8), -90 * 16, 180 * 16);
             p.drawLine(QLineF(15, 8, 18, 8));
             p.drawLine(QLineF(15, 16, 18, 16));
             // The diagonal slash across both links marks the link as broken.
             p.drawLine(QLineF(4, 3, 20, 21));
         }},
        {QStringLiteral("history_rounded"),
         [](QPainter &p, const QColor &c) {
             stroke(p, c);
             // Starts at −200° and spans 330°, leaving a 30° gap where the filled arrowhead below
             // sits.
             p.drawArc(QRectF(4, 3.5, 17, 17), -200 * 16, 330 * 16);
             p.drawPolyline(QPolygonF({{12.5, 8}, {12.5, 12.5}, {15.5, 14.5}}));
             fill(p, c);
             p.drawPath(polygon({{1.5, 11}, {7.5, 11}, {4.5, 15}}));
         }},
        {QStringLiteral("stop_rounded"),
         [](QPainter &p, const QColor &c) {
             fill(p, c);
             p.drawRoundedRect(QRectF(6, 6, 12, 12), 1.5, 1.5);
         }},
        {QStringLiteral("wifi_tethering_rounded"),
         [](QPainter &p, const QColor &c) {
             fill(p, c);
             p.drawEllipse(QPointF(12, 12), 2, 2);
             stroke(p, c);
             // Spans of 90° centred on 0° (right side) and on 180° (left side) give the paired
             // waves, at radius 5.5 here and 9.5 below.
             p.drawArc(QRectF(6.5, 6.5, 11, 11), -45 * 16, 90 * 16);
             p.drawArc(QRectF(6.5, 6.5, 11, 11), 135 * 16, 90 * 16);
             p.drawArc(QRectF(2.5, 2.5, 19, 19), -45 * 16, 90 * 16);
             p.drawArc(QRectF(2.5, 2.5, 19, 19), 135 * 16, 90 * 16);
         }},
        {QStringLiteral("devices_other_rounded"),
         [](QPainter &p, const QColor &c) {
             stroke(p, c);
             p.drawPolyline(QPolygonF({{8, 18}, {2.5, 18}, {2.5, 5}, {21.5, 5}}));
             p.drawRoundedRect(QRectF(10, 9, 5, 10), 1, 1);
             p.drawRoundedRect(QRectF(17, 9, 4.5, 10), 1, 1);
         }},
        {QStringLiteral("pause_circle_filled_rounded"),
         [](QPainter &p, const QColor &c) {
             QPainterPath bars;
             bars.addRect(QRectF(8.5, 7.5, 2.5, 9));
             bars.addRect(QRectF(13, 7.5, 2.5, 9));
             circledGlyph(p, c, bars);
         }},
        {QStringLiteral("play_circle_filled_rounded"),
         [](QPainter &p, const QColor &c) {
             circledGlyph(p, c, polygon({{9.5, 7.5}, {16.5, 12}, {9.5, 16.5}}));
         }},
    };
    return table;
}

} // namespace

bool paintCastIcon(QPainter &painter, const QString &name, const QColor &color, const QRectF &bounds)
{
    return icon::paintFromTable(icons(), painter, name, color, bounds);
}

} // namespace calyra
