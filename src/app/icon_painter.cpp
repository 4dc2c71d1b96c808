/*
 * Holds the application's icon drawings as a static table keyed by name, built on first use, with
 * each entry a lambda that draws in 24-unit grid coordinates using a single colour. paintIcon
 * passes that table to icon::paintFromTable, which does the scaling and centring, and iconNames
 * returns its keys sorted. Local path builders (circle, person body, sparkle, cloud, clip mask,
 * play triangle) are shared between entries so that matching icons line up. paintLogoMark draws
 * separately on its own 100-unit grid.
 */
#include "app/icon_painter.h"

#include "app/icon_grid.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <functional>

namespace calyra {

namespace {

using Draw = icon::Drawing;
using icon::fill;
using icon::polygon;
using icon::stroke;

// A circle as a path rather than drawEllipse, so it can be united with or subtracted from other
// paths.
QPainterPath circle(QPointF centre, qreal radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

// A head-and-shoulders body: straight sides from bottom up to top + 3, joined by two cubic curves
// that meet at the top centre, closed along the bottom.
QPainterPath personBody(qreal top, qreal left, qreal right, qreal bottom)
{
    const qreal mid = (left + right) / 2;
    QPainterPath path;
    path.moveTo(left, bottom);
    path.lineTo(left, top + 3);
    path.cubicTo(left, top + 0.6, mid - 3, top, mid, top);
    path.cubicTo(mid + 3, top, right, top + 0.6, right, top + 3);
    path.lineTo(right, bottom);
    path.closeSubpath();
    return path;
}

// A four-pointed star with hollow sides, as sparkles are drawn.
QPainterPath sparkle(QPointF centre, qreal radius)
{
    // Each quadratic runs from one tip to the next with its control point only 0.12 × radius from
    // the centre, which pulls the sides inward; e.g. radius 7.2 puts the controls 0.864 off centre
    // on both axes.
    const qreal x = centre.x();
    const qreal y = centre.y();
    QPainterPath path;
    path.moveTo(x, y - radius);
    path.quadTo(x + radius * 0.12, y - radius * 0.12, x + radius, y);
    path.quadTo(x + radius * 0.12, y + radius * 0.12, x, y + radius);
    path.quadTo(x - radius * 0.12, y + radius * 0.12, x - radius, y);
    path.quadTo(x - radius * 0.12, y - radius * 0.12, x, y - radius);
    path.closeSubpath();
    return path;
}

// A rectangle covering the grid plus a one-unit margin, minus the hole; used as a clip so later
// drawing skips the hole while strokes near the grid edge are not cut.
QPainterPath everywhereBut(const QPainterPath &hole)
{
    QPainterPath all;
    all.addRect(QRectF(-1, -1, 26, 26));
    return all.subtracted(hole);
}

// Three circles make the puffs and a rectangle fills the flat base, whose bottom at 18.5 matches
// the side circles' lower edges (14.5 + 4); simplified merges the overlaps so stroking draws only
// the outer edge.
QPainterPath cloud()
{
    QPainterPath shape = circle({8, 14.5}, 4);
    shape = shape.united(circle({12.5, 10.5}, 5.5));
    shape = shape.united(circle({17, 14.5}, 4));
    QPainterPath base;
    base.addRect(QRectF(8, 12, 9, 6.5));
    return shape.united(base).simplified();
}

// Shared by both play_circle icons so the triangle sits identically in each; its points centre
// vertically on 12 (7.6 and 16.4).
QPainterPath playTriangle()
{
    return polygon({{9.8, 7.6}, {16.4, 12}, {9.8, 16.4}});
}

// A function-local static, so the table is built once on the first call and only read afterwards.
const QHash<QString, Draw> &icons()
{
    static const QHash<QString, Draw> table{
        {QStringLiteral("home_outlined"),
         [](QPainter &p, const QColor &c) {
             // Walls and door form one open polyline; the roof is a separate chevron spanning 3 to
             // 21, wider than the walls at 5.5 to 18.5, so the eaves overhang.
             stroke(p, c, 2);
             p.drawPath(
                 polygon({{5.5, 10.5}, {5.5, 20}, {10, 20}, {10, 14.5}, {14, 14.5}, {14, 20}, {18.5, 20}, {18.5, 10.5}},
                         false));
             p.drawPath(polygon({{3, 12}, {12, 4}, {21, 12}}, false));
         }},
        {QStringLiteral("home_rounded"),
         [](QPainter &p, const QColor &c) {
             // Pen and brush share the colour; the door is cut out of the house, and its bottom at
             // 20.5 runs past the floor at 20 so the cut opens through the base.
             stroke(p, c, 1.6);
             p.setBrush(c);
             const QPainterPath house = polygon({{4.5, 11}, {12, 4}, {19.5, 11}, {19.5, 20}, {4.5, 20}});
             p.drawPath(house.subtracted(polygon({{10.2, 14.2}, {13.8, 14.2}, {13.8, 20.5}, {10.2, 20.5}})));
         }},
        {QStringLiteral("search_outlined"),
         [](QPainter &p, const QColor &c) {
             // The handle starts just outside where the 45° diagonal leaves the radius-6 lens (10
             // + 6/√2 ≈ 14.24) and uses a thicker pen than the rim.
             stroke(p, c, 2);
             p.drawEllipse(QPointF(10, 10), 6, 6);
             stroke(p, c, 2.4);
             p.drawLine(QPointF(14.6, 14.6), QPointF(20, 20));
         }},
        {QStringLiteral("search_rounded"),
         [](QPainter &p, const QColor &c) {
             // Same layout as search_outlined, with heavier pens and a slightly smaller lens.
             stroke(p, c, 2.6);
             p.drawEllipse(QPointF(10, 10), 5.8, 5.8);
             stroke(p, c, 3);
             p.drawLine(QPointF(14.6, 14.6), QPointF(19.8, 19.8));
         }},
        {QStringLiteral("clear"),
         [](QPainter &p, const QColor &c) {
             stroke(p, c, 2);
             p.drawLine(QPointF(6, 6), QPointF(18, 18));
             p.drawLine(QPointF(18, 6), QPointF(6, 18));
         }},
        {QStringLiteral("play_circle_outline_rounded"),
         [](QPainter &p, const QColor &c) {
             // fill switches the pen off, so the triangle is painted solid with no outline around
             // it.
             stroke(p, c, 2);
             p.drawEllipse(QPointF(12, 12), 9, 9);
             fill(p, c);
             p.drawPath(playTriangle());
         }},
        {QStringLiteral("play_circle_fill_rounded"),
         [](QPainter &p, const QColor &c) {
             // The triangle is subtracted from the disc, so it shows as a hole through which the
             // background appears.
             fill(p, c);
             p.drawPath(circle({12, 12}, 10).subtracted(playTriangle()));
         }},
        {QStringLiteral("graphic_eq_outlined"),
         [](QPainter &p, const QColor &c) {
             // Five bars at x = 4, 8, 12, 16, 20, each centred on y = 12; e.g. the middle bar, 18
             // high, runs from 3 to 21.
             stroke(p, c, 2);
             const qreal heights[] = {4, 11, 18, 11, 4};
             for (int i = 0; i < 5; ++i)
                 p.drawLine(QPointF(4 + i * 4, 12 - heights[i] / 2), QPointF(4 + i * 4, 12 + heights[i] / 2));
         }},
        {QStringLiteral("graphic_eq_rounded"),
         [](QPainter &p, const QColor &c) {
             // Same bars as graphic_eq_outlined, only with a heavier pen.
             stroke(p, c, 2.6);
             const qreal heights[] = {4, 11, 18, 11, 4};
             for (int i = 0; i < 5; ++i)
                 p.drawLine(QPointF(4 + i * 4, 12 - heights[i] / 2), QPointF(4 + i * 4, 12 + heights[i] / 2));
         }},
        {QStringLiteral("person_outline_rounded"),
         [](QPainter &p, const QColor &c) {
             // The body's top at 14.5 leaves a gap below the head, whose bottom is at 11.4 (8 +
             // 3.4).
             stroke(p, c, 1.9);
             p.drawEllipse(QPointF(12, 8), 3.4, 3.4);
             p.drawPath(personBody(14.5, 5, 19, 19.5));
         }},
        {QStringLiteral("person_rounded"),
         [](QPainter &p, const QColor &c) {
             // The filled variant uses a larger head (bottom at 12.2) and a wider body from x 4 to
             // 20 starting at 13.8.
             fill(p, c);
             p.drawEllipse(QPointF(12, 8), 4.2, 4.2);
             p.drawPath(personBody(13.8, 4, 20, 20));
         }},
        {QStringLiteral("dns_outlined"),
         [](QPainter &p, const QColor &c) {
             // Two stacked outlined boxes, then a filled dot in each, centred vertically: 4 +
             // 6.5/2 = 7.25 and 13.5 + 6.5/2 = 16.75.
             stroke(p, c, 2);
             p.drawRoundedRect(QRectF(4, 4, 16, 6.5), 1.2, 1.2);
             p.drawRoundedRect(QRectF(4, 13.5, 16, 6.5), 1.2, 1.2);
             fill(p, c);
             p.drawEllipse(QPointF(7.6, 7.25), 1.3, 1.3);
             p.drawEllipse(QPointF(7.6, 16.75), 1.3, 1.3);
         }},
        {QStringLiteral("location_history_outlined"),
         [](QPainter &p, const QColor &c) {
             // The frame and the pointer below it are united into one path so their shared edge is
             // not stroked; the pointer starts at 17.5, above the frame's bottom at 18, so the two
             // overlap.
             stroke(p, c, 2);
             QPainterPath frame;
             frame.addRoundedRect(QRectF(4, 3, 16, 15), 2, 2);
             p.drawPath(frame.united(polygon({{9.5, 17.5}, {12, 21}, {14.5, 17.5}})));
             p.drawEllipse(QPointF(12, 8.6), 2.2, 2.2);
             QPainterPath shoulders;
             shoulders.moveTo(7.6, 15);
             shoulders.cubicTo(8.2, 13, 10, 12.6, 12, 12.6);
             shoulders.cubicTo(14, 12.6, 15.8, 13, 16.4, 15);
             p.drawPath(shoulders);
         }},
        {QStringLiteral("error_outline"),
         [](QPainter &p, const QColor &c) {
             // A ring, then a filled bar from 7 to 13.5 and a dot at 16.4 form the exclamation
             // mark.
             stroke(p, c, 2);
             p.drawEllipse(QPointF(12, 12), 9, 9);
             fill(p, c);
             p.drawRoundedRect(QRectF(11, 7, 2, 6.5), 1, 1);
             p.drawEllipse(QPointF(12, 16.4), 1.2, 1.2);
         }},
        {QStringLiteral("travel_explore_rounded"),
         [](QPainter &p, const QColor &c) {
             // The globe makes room for the magnifier over its lower right.
             p.save();
             // The clip removes a radius-5 disc around (16.6, 16.6); save and restore limit it to
             // the globe, so the magnifier drawn afterwards is not clipped.
             p.setClipPath(everywhereBut(circle({16.6, 16.6}, 5)));
             stroke(p, c, 1.9);
             p.drawEllipse(QPointF(10.5, 10.5), 7.5, 7.5);
             p.drawEllipse(QPointF(10.5, 10.5), 3.2, 7.5);
             p.drawLine(QPointF(3, 10.5), QPointF(18, 10.5));
             p.restore();
             // The lens lies inside the cleared disc, leaving a gap around it; the handle starts
             // near the lens edge (16.2 + 2.6/√2 ≈ 18.04) and runs out to 21.
             stroke(p, c, 1.9);
             p.drawEllipse(QPointF(16.2, 16.2), 2.6, 2.6);
             stroke(p, c, 2.4);
             p.drawLine(QPointF(18.2, 18.2), QPointF(21, 21));
         }},
        {QStringLiteral("groups_outlined"),
         [](QPainter &p, const QColor &c) {
             // A middle figure, then a smaller head and an open body on each side; the side
             // figures mirror about x = 12 (5.2 and 18.8, 2 and 22).
             stroke(p, c, 1.7);
             p.drawEllipse(QPointF(12, 8.2), 2.7, 2.7);
             p.drawPath(personBody(13.4, 7.6, 16.4, 18.5));
             p.drawEllipse(QPointF(5, 10.2), 1.9, 1.9);
             p.drawEllipse(QPointF(19, 10.2), 1.9, 1.9);
             p.drawPath(polygon({{5.2, 14.2}, {3.4, 14.2}, {2, 15.4}, {2, 18.5}, {5, 18.5}}, false));
             p.drawPath(polygon({{18.8, 14.2}, {20.6, 14.2}, {22, 15.4}, {22, 18.5}, {19, 18.5}}, false));
         }},
        {QStringLiteral("auto_awesome_rounded"),
         [](QPainter &p, const QColor &c) {
             // Three filled sparkles of falling size: radius 7.2, 3.6 and 2.8.
             fill(p, c);
             p.drawPath(sparkle({9.5, 14}, 7.2));
             p.drawPath(sparkle({18, 6}, 3.6));
             p.drawPath(sparkle({18.4, 18.4}, 2.8));
         }},
        {QStringLiteral("cloud_off_rounded"),
         [](QPainter &p, const QColor &c) {
             // The cloud breaks where the stroke crosses it.
             QPainterPath band;
             // A slanted strip about 3.4 units wide (the distance from 2.2, 4.6 to 4.6, 2.2)
             // around the diagonal the slash follows; clipping it out leaves a gap on each side of
             // the 2-unit slash.
             band.moveTo(2.2, 4.6);
             band.lineTo(4.6, 2.2);
             band.lineTo(21.8, 19.4);
             band.lineTo(19.4, 21.8);
             band.closeSubpath();
             p.save();
             p.setClipPath(everywhereBut(band));
             stroke(p, c, 1.9);
             p.drawPath(cloud());
             p.restore();
             // The slash is drawn after restore, so the clip does not cut it.
             stroke(p, c, 2);
             p.drawLine(QPointF(3.4, 3.4), QPointF(20.6, 20.6));
         }},
        {QStringLiteral("construction_rounded"),
         [](QPainter &p, const QColor &c) {
             // A hammer over a spanner, crossed.
             stroke(p, c, 2.6);
             // The spanner's handle runs from the lower left toward its head at (16, 8).
             p.drawLine(QPointF(5, 19), QPointF(13, 11));
             // The head is a ring (outer 4.4, inner 1.9) with a wedge from its centre toward the
             // upper right cut away, leaving an open jaw; it is filled, not stroked.
             QPainterPath head = circle({16, 8}, 4.4).subtracted(circle({16, 8}, 1.9));
             head = head.subtracted(polygon({{16, 8}, {21, 3.2}, {22, 7.8}}));
             fill(p, c);
             p.drawPath(head);
             stroke(p, c, 2.6);
             // The hammer's handle runs on the other diagonal, drawn after the spanner so it lies
             // over it.
             p.drawLine(QPointF(10.5, 10.5), QPointF(19, 19));
             fill(p, c);
             // The hammer head is a rounded 4 × 11 bar centred on (7.4, 7.4), turned 45° to lie
             // across the handle's line; restore undoes the turn.
             p.save();
             p.translate(7.4, 7.4);
             p.rotate(45);
             p.drawRoundedRect(QRectF(-2, -5.5, 4, 11), 1.2, 1.2);
             p.restore();
         }},
        {QStringLiteral("music_note_rounded"),
         [](QPainter &p, const QColor &c) {
             // A filled head, a stem from y 3 to 17 at x 12.2 (just inside the head's right edge
             // at 13.8), and a flag extending right from the stem's top.
             fill(p, c);
             p.drawEllipse(QPointF(10, 17), 3.8, 3.8);
             p.drawRoundedRect(QRectF(12.2, 3, 2, 14), 1, 1);
             p.drawRoundedRect(QRectF(12.2, 3, 6, 4), 1.4, 1.4);
         }},
        {QStringLiteral("chevron_right_rounded"),
         [](QPainter &p, const QColor &c) {
             stroke(p, c, 2.4);
             p.drawPolyline(QPolygonF({{9.5, 6}, {15.5, 12}, {9.5, 18}}));
         }},
        {QStringLiteral("light_mode_outlined"),
         [](QPainter &p, const QColor &c) {
             // Eight rays every 45° on a 9.5 radius, each drawn only from 74% of its length, so it
             // spans about 7.0 to 9.5 out, clear of the radius-4 core.
             stroke(p, c, 2);
             p.drawEllipse(QPointF(12, 12), 4, 4);
             for (int i = 0; i < 8; ++i) {
                 const QLineF ray = QLineF::fromPolar(9.5, i * 45.0).translated(12, 12);
                 p.drawLine(QLineF(ray.pointAt(0.74), ray.p2()));
             }
         }},
        {QStringLiteral("dark_mode_outlined"),
         [](QPainter &p, const QColor &c) {
             // A crescent: a radius-8.5 disc minus a radius-6.5 disc offset toward the upper
             // right.
             stroke(p, c, 2);
             p.drawPath(circle({12, 12}, 8.5).subtracted(circle({17, 7.5}, 6.5)));
         }},
        {QStringLiteral("brightness_auto_outlined"),
         [](QPainter &p, const QColor &c) {
             // A 16-point star alternating radius 10.2 and 8 every 22.5°, with an A inside made of
             // a polyline and a crossbar at y 13.
             stroke(p, c, 1.8);
             QPolygonF sun;
             for (int i = 0; i < 16; ++i)
                 sun << QLineF::fromPolar(i % 2 == 0 ? 10.2 : 8, i * 22.5).translated(12, 12).p2();
             p.drawPolygon(sun);
             p.drawPolyline(QPolygonF({{8.8, 15.8}, {12, 7.8}, {15.2, 15.8}}));
             p.drawLine(QLineF(10, 13, 14, 13));
         }},
        {QStringLiteral("system_update_alt_rounded"),
         [](QPainter &p, const QColor &c) {
             // An open tray with a gap at the top between x 8 and 16, and a down arrow whose head
             // ends at the shaft's tip at 14.5.
             stroke(p, c, 2);
             p.drawPolyline(QPolygonF({{8, 8}, {5, 8}, {5, 19.5}, {19, 19.5}, {19, 8}, {16, 8}}));
             p.drawLine(QLineF(12, 3.5, 12, 14.5));
             p.drawPolyline(QPolygonF({{8.5, 11}, {12, 14.5}, {15.5, 11}}));
         }},
        {QStringLiteral("logout_rounded"),
         [](QPainter &p, const QColor &c) {
             // A bracket open on the right, with an arrow leaving it rightwards at y 12.
             stroke(p, c, 2);
             p.drawPolyline(QPolygonF({{10.5, 4}, {5, 4}, {5, 20}, {10.5, 20}}));
             p.drawLine(QLineF(10, 12, 20, 12));
             p.drawPolyline(QPolygonF({{16, 8}, {20, 12}, {16, 16}}));
         }},
    };
    return table;
}

} // namespace

// An unknown name or empty bounds make this return false without drawing.
bool paintIcon(QPainter &painter, const QString &name, const QColor &color, const QRectF &bounds)
{
    return icon::paintFromTable(icons(), painter, name, color, bounds);
}

// Hash keys come in no fixed order, so they are sorted to give a stable list.
QStringList iconNames()
{
    QStringList names = icons().keys();
    names.sort();
    return names;
}

// Empty bounds draw nothing; otherwise the 100-unit grid is scaled by the shorter side and
// centred, as icons are on their 24-unit grid.
void paintLogoMark(QPainter &painter, const QColor &color, const QRectF &bounds)
{
    if (bounds.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal scale = std::min(bounds.width(), bounds.height()) / 100.0;
    painter.translate(bounds.center() - QPointF(50 * scale, 50 * scale));
    painter.scale(scale, scale);
    // Round caps round the ring's open ends and the bars' tips; arc angles are in sixteenths of a
    // degree, so starting at 45° and sweeping 270° counter-clockwise leaves a 90° gap centred on
    // the right.
    QPen pen(color, 10, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The "C": a ring open to the right.
    painter.drawArc(QRectF(10, 10, 80, 80), 45 * 16, 270 * 16);
    // Three level bars inside it.
    pen.setWidth(9);
    // The painter keeps its own copy of the pen, so the new width applies only once the pen is set
    // again.
    painter.setPen(pen);
    // Bars at x 38, 52, 66, each centred on y 50; e.g. the middle one, 36 high, spans 32 to 68.
    const qreal heights[] = {18, 36, 24};
    for (int i = 0; i < 3; ++i) {
        const qreal x = 38 + i * 14;
        painter.drawLine(QPointF(x, 50 - heights[i] / 2), QPointF(x, 50 + heights[i] / 2));
    }
    painter.restore();
}

} // namespace calyra
