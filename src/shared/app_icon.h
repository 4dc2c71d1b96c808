#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace calyra {

// A single-colour icon, sized by the item: the media set (media_icon_painter.h) for transport,
// favourites, playlists and albums, the application's own set (icon_painter.h) for the rest.
// Repaints only when its name, colour or size changes.
class AppIcon : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    /// The icon's name ("home_outlined", "play_arrow_rounded", ...); unknown names draw nothing.
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    /// The colour the icon is drawn in.
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit AppIcon(QQuickItem *parent = nullptr);

    [[nodiscard]] QString name() const { return m_name; }
    void setName(const QString &name);
    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void nameChanged();
    void colorChanged();

private:
    QString m_name;
    QColor m_color = Qt::black;
};

} // namespace calyra
