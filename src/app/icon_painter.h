#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace calyra {

// The application's icons, drawn on a 24 × 24 grid scaled into `bounds`. The names follow the
// Material icon names the screens use; "_outlined"/"_outline" variants are drawn with lines,
// the others filled. Returns false for an unknown name, which draws nothing.
bool paintIcon(QPainter &painter, const QString &name, const QColor &color, const QRectF &bounds);

[[nodiscard]] QStringList iconNames();

// The application's mark (a "C" around three level bars) on a 100 × 100 grid scaled into
// `bounds`, in one colour.
void paintLogoMark(QPainter &painter, const QColor &color, const QRectF &bounds);

} // namespace calyra
