/*
 * Maps icon names to drawing functions that work in the coordinates of a 24 × 24 grid. Each
 * function switches between the helpers' fill and stroke modes as it goes. Small builders (heart,
 * ring, disc, cast screen, repeat arrows) are shared by several entries. Paired icons, such as the
 * filled and outlined heart or the two repeat icons, differ only in what is added on top.
 * paintMediaIcon passes the table, name, colour and bounds to icon::paintFromTable and returns its
 * result.
 */
#include "shared/media_icon_painter.h"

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

QPainterPath heart()
{
    // A closed outline from the bottom point at (12, 20.3). The left lobe runs up to (2.8, 8.6)
    // and over to the dip at (12, 6); the right lobe mirrors it about x = 12 back to the point.
    // One path serves both the stroked and the filled heart.
    QPainterPath path;
    path.moveTo(12, 20.3);
    path.cubicTo(5.5, 14.8, 2.8, 12, 2.8, 8.6);
    path.cubicTo(2.8, 5.8, 5, 3.7, 7.6, 3.7);
    path.cubicTo(9.3, 3.7, 11, 4.6, 12, 6);
    path.cubicTo(13, 4.6, 14.7, 3.7, 16.4, 3.7);
    path.cubicTo(19, 3.7, 21.2, 5.8, 21.2, 8.6);
    path.cubicTo(21.2, 12, 18.5, 14.8, 12, 20.3);
    path.closeSubpath();
    return path;
}

void lines(QPainter &p, const QColor &c, std::initializer_list<QLineF> list)
{
    // Sets stroke mode once, then draws each segment. A QLineF reads x1, y1, x2, y2, so {4, 6, 9,
    // 11} runs from (4, 6) to (9, 11). Callers that draw more afterwards stay in stroke mode.
    stroke(p, c);
    for (const QLineF &line : list)
        p.drawLine(line);
}

// The outline of the round icons.
void ring(QPainter &p, const QColor &c)
{
    stroke(p, c);
    // Radius 9 around the grid's centre leaves a 3-unit margin on each side.
    p.drawEllipse(QPointF(12, 12), 9, 9);
}

void disc(QPainter &p, const QColor &c, bool outlined)
{
    // Outlined: a stroked ring, then a filled centre dot of radius 2.2. Solid: one filled path,
    // the 9.5 disc minus a 2.2 hole, so the centre shows through rather than being painted over;
    // that branch returns before the dot.
    if (outlined) {
        ring(p, c);
        fill(p, c);
    } else {
        fill(p, c);
        QPainterPath ring;
        ring.addEllipse(QPointF(12, 12), 9.5, 9.5);
        QPainterPath hole;
        hole.addEllipse(QPointF(12, 12), 2.2, 2.2);
        p.drawPath(ring.subtracted(hole));
        return;
    }
    p.drawEllipse(QPointF(12, 12), 2.2, 2.2);
}

// The screen with its signal waves, left in fill mode.
void castScreen(QPainter &p, const QColor &c)
{
    stroke(p, c);
    p.drawPolyline(QPolygonF({{3, 8}, {3, 5}, {21, 5}, {21, 19}, {14, 19}}));
    // Qt arc angles are in sixteenths of a degree, so 90 * 16 is a quarter turn, counter-clockwise
    // from three o'clock. Both rectangles are centred on (3, 19), with radii 9 and 5.
    p.drawArc(QRectF(-6, 10, 18, 18), 0, 90 * 16);
    p.drawArc(QRectF(-2, 14, 10, 10), 0, 90 * 16);
    fill(p, c);
    p.drawEllipse(QPointF(3.5, 19), 1.5, 1.5);
}

void repeatArrows(QPainter &p, const QColor &c)
{
    stroke(p, c);
    // Two open loops: the upper one runs right to an arrowhead at (19, 8), the lower one runs left
    // to an arrowhead at (5, 16).
    p.drawPolyline(QPolygonF({{4, 12}, {4, 8}, {19, 8}}));
    p.drawPolyline(QPolygonF({{16, 5}, {19, 8}, {16, 11}}));
    p.drawPolyline(QPolygonF({{20, 12}, {20, 16}, {5, 16}}));
    p.drawPolyline(QPolygonF({{8, 13}, {5, 16}, {8, 19}}));
}

const QHash<QString, Draw> &icons()
{
    // Built on the first call and returned by reference, so lookups never copy it.
    static const QHash<QString, Draw> table{
        {QStringLiteral("play_arrow_rounded"),
         [](QPainter &p, const QColor &c) {
             fill(p, c);
             p.drawPath(polygon({{8, 5}, {19, 12}, {8, 19}}));
         }},
        {QStringLiteral("pause_rounded"),
         [](QPainter &p, const QColor &c) {
             fill(p, c);
             // Two bars 3.6 wide starting at x 6.5 and 13.9; the gap between them is 13.9 − 10.1 =
             // 3.8.
             p.drawRoundedRect(QRectF(6.5, 5, 3.6, 14), 1, 1);
             p.drawRoundedRect(QRectF(13.9, 5, 3.6, 14), 1, 1);
         }},
        {QStringLiteral("skip_previous_rounded"),
         [](QPainter &p, const QColor &c) {
             fill(p, c);
             p.drawRoundedRect(QRectF(6, 6, 2.2, 12), 1, 1);
             p.drawPath(polygon({{18, 6}, {9.5, 12}, {18, 18}}));
         }},
        {QStringLiteral("skip_next_rounded"),
         [](QPainter &p, const QColor &c) {
             fill(p, c);
             // Mirror of skip_previous about x = 12: the bar at 6–8.2 becomes 15.8–18, and the
             // triangle's tip at 9.5 becomes 14.5.
             p.drawRoundedRect(QRectF(15.8, 6, 2.2, 12), 1, 1);
             p.drawPath(polygon({{6, 6}, {14.5, 12}, {6, 18}}));
         }},
        {QStringLiteral("shuffle_rounded"),
         [](QPainter &p, const QColor &c) {
             lines(p, c, {{4, 6, 9, 11}, {13.5, 13.5, 20, 20}, {4, 18, 20, 4}});
             // The polylines rely on the stroke mode lines() left set; they draw the arrowheads at
             // (20, 4) and (20, 20).
             p.drawPolyline(QPolygonF({{15, 4}, {20, 4}, {20, 9}}));
             p.drawPolyline(QPolygonF({{15, 20}, {20, 20}, {20, 15}}));
         }},
        {QStringLiteral("favorite_border_rounded"),
         [](QPainter &p, const QColor &c) {
             stroke(p, c);
             p.drawPath(heart());
         }},
        {QStringLiteral("favorite_rounded"),
         [](QPainter &p, const QColor &c) {
             fill(p, c);
             p.drawPath(heart());
         }},
        {QStringLiteral("playlist_add_rounded"),
         [](QPainter &p, const QColor &c) {
             // Three list lines, then a plus sign centred at (17.5, 16): horizontal from 14 to 21,
             // vertical from 12.5 to 19.5.
             lines(p, c, {{4, 6, 15, 6}, {4, 11, 15, 11}, {4, 16, 11, 16}, {14, 16, 21, 16}, {17.5, 12.5, 17.5, 19.5}});
         }},
        {QStringLiteral("queue_music_rounded"),
         [](QPainter &p, const QColor &c) {
             lines(p, c, {{3, 6, 14, 6}, {3, 11, 14, 11}, {3, 16, 10, 16}, {17, 16, 17, 5}, {17, 5, 21, 5}});
             fill(p, c);
             // The filled note head sits at the foot of the stem, which runs at x = 17.
             p.drawEllipse(QPointF(15, 16.5), 2.6, 2.6);
         }},
        {QStringLiteral("info_outline_rounded"),
         [](QPainter &p, const QColor &c) {
             ring(p, c);
             fill(p, c);
             // The bar and dot are filled, drawn over the stroked ring.
             p.drawRoundedRect(QRectF(11, 10.5, 2, 6.5), 1, 1);
             p.drawEllipse(QPointF(12, 7.6), 1.2, 1.2);
         }},
        {QStringLiteral("album_outlined"), [](QPainter &p, const QColor &c) { disc(p, c, true); }},
        {QStringLiteral("album_rounded"), [](QPainter &p, const QColor &c) { disc(p, c, false); }},
        {QStringLiteral("add_rounded"),
         [](QPainter &p, const QColor &c) {
             lines(p, c, {{12, 5, 12, 19}, {5, 12, 19, 12}});
         }},
        {QStringLiteral("remove_circle_outline_rounded"),
         [](QPainter &p, const QColor &c) {
             ring(p, c);
             // ring() leaves stroke mode on, so the minus sign is stroked.
             p.drawLine(QLineF(7.5, 12, 16.5, 12));
         }},
        {QStringLiteral("music_off_rounded"),
         [](QPainter &p, const QColor &c) {
             fill(p, c);
             p.drawEllipse(QPointF(9.5, 17), 3.6, 3.6);
             p.drawRoundedRect(QRectF(11.4, 4, 2, 10), 1, 1);
             p.drawRoundedRect(QRectF(11.4, 4, 6.5, 3.6), 1.4, 1.4);
             // The slash is stroked last, over the filled note.
             lines(p, c, {{4, 4, 20, 20}});
         }},
        {QStringLiteral("arrow_back_rounded"),
         [](QPainter &p, const QColor &c) {
             lines(p, c, {{5, 12, 19, 12}});
             // The arrowhead reuses the stroke mode set by lines().
             p.drawPolyline(QPolygonF({{11, 6}, {5, 12}, {11, 18}}));
         }},
        {QStringLiteral("chevron_right_rounded"),
         [](QPainter &p, const QColor &c) {
             stroke(p, c);
             p.drawPolyline(QPolygonF({{10, 6}, {16, 12}, {10, 18}}));
         }},
        {QStringLiteral("edit_rounded"),
         [](QPainter &p, const QColor &c) {
             stroke(p, c);
             p.drawPath(polygon({{4, 20}, {4.5, 16}, {15.5, 5}, {19, 8.5}, {8, 19.5}}));
             p.drawLine(QLineF(13, 7.5, 16.5, 11));
         }},
        {QStringLiteral("delete_outline_rounded"),
         [](QPainter &p, const QColor &c) {
             stroke(p, c);
             p.drawPath(polygon({{6.5, 7}, {7.5, 20}, {16.5, 20}, {17.5, 7}}));
             p.drawLine(QLineF(4, 7, 20, 7));
             p.drawPolyline(QPolygonF({{9.5, 7}, {9.5, 4}, {14.5, 4}, {14.5, 7}}));
             p.drawLine(QLineF(10.5, 11, 10.5, 16.5));
             p.drawLine(QLineF(13.5, 11, 13.5, 16.5));
         }},
        {QStringLiteral("library_music_rounded"),
         [](QPainter &p, const QColor &c) {
             stroke(p, c);
             p.drawRoundedRect(QRectF(7, 3, 14, 14), 2, 2);
             p.drawPolyline(QPolygonF({{3, 7}, {3, 21}, {17, 21}}));
             p.drawPolyline(QPolygonF({{15, 13}, {15, 6.5}, {18, 6.5}}));
             fill(p, c);
             p.drawEllipse(QPointF(13, 13.2), 2.2, 2.2);
         }},
        // The player screens.
        {QStringLiteral("headphones_rounded"),
         [](QPainter &p, const QColor &c) {
             stroke(p, c);
             QPainterPath band;
             band.moveTo(4, 15);
             band.lineTo(4, 12);
             // The rectangle is centred on (12, 12) with radius 8, so the arc starts exactly at
             // (4, 12), where the line ended. A start of 180° with a −180° sweep runs over the top
             // to (20, 12).
             band.arcTo(QRectF(4, 4, 16, 16), 180, -180);
             band.lineTo(20, 15);
             p.drawPath(band);
             fill(p, c);
             p.drawRoundedRect(QRectF(3, 13, 5, 8), 1.6, 1.6);
             p.drawRoundedRect(QRectF(16, 13, 5, 8), 1.6, 1.6);
         }},
        {QStringLiteral("keyboard_arrow_down_rounded"),
         [](QPainter &p, const QColor &c) {
             stroke(p, c);
             p.drawPolyline(QPolygonF({{6, 9}, {12, 15}, {18, 9}}));
         }},
        {QStringLiteral("close_rounded"),
         [](QPainter &p, const QColor &c) {
             lines(p, c, {{6, 6, 18, 18}, {18, 6, 6, 18}});
         }},
        {QStringLiteral("lyrics_rounded"),
         [](QPainter &p, const QColor &c) {
             stroke(p, c);
             p.drawPath(polygon({{4, 4}, {20, 4}, {20, 16}, {9, 16}, {4, 20}}));
             p.drawLine(QLineF(8, 8, 16, 8));
             p.drawLine(QLineF(8, 12, 13, 12));
         }},
        {QStringLiteral("cast_rounded"), castScreen},
        {QStringLiteral("cast_connected_rounded"),
         [](QPainter &p, const QColor &c) {
             castScreen(p, c);
             // castScreen leaves fill mode on, so this rectangle inside the screen is filled.
             p.drawRect(QRectF(6, 8, 12, 8));
         }},
        {QStringLiteral("repeat_rounded"), repeatArrows},
        {QStringLiteral("repeat_one_rounded"),
         [](QPainter &p, const QColor &c) {
             // Same arrows as repeat_rounded, with a small "1" stroked inside the loop.
             repeatArrows(p, c);
             stroke(p, c, 1.6);
             p.drawPolyline(QPolygonF({{11, 11}, {12.2, 10.2}, {12.2, 14}}));
         }},
    };
    return table;
}

} // namespace

// Looks the name up in the single shared table.
bool paintMediaIcon(QPainter &painter, const QString &name, const QColor &color, const QRectF &bounds)
{
    return icon::paintFromTable(icons(), painter, name, color, bounds);
}

} // namespace calyra
