#include "shared/app_icon.h"

#include "app/icon_painter.h"
#include "shared/cast_icon_painter.h"
#include "shared/media_icon_painter.h"

#include <QPainter>

namespace calyra {

AppIcon::AppIcon(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setImplicitSize(24, 24);
    setAntialiasing(true);
}

void AppIcon::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
    update();
}

void AppIcon::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void AppIcon::paint(QPainter *painter)
{
    const QRectF bounds = boundingRect();
    if (!paintMediaIcon(*painter, m_name, m_color, bounds) && !paintCastIcon(*painter, m_name, m_color, bounds))
        paintIcon(*painter, m_name, m_color, bounds);
}

} // namespace calyra
