/*
 * A QML item that paints the logo mark in its colour property across its whole bounding rectangle
 * and repaints whenever that colour changes.
 */
#include "app/calyra_logo.h"

#include "app/icon_painter.h"

namespace calyra {

CalyraLogo::CalyraLogo(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setImplicitSize(48, 48);
    setAntialiasing(true);
}

void CalyraLogo::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void CalyraLogo::paint(QPainter *painter)
{
    paintLogoMark(*painter, m_color, boundingRect());
}

} // namespace calyra
