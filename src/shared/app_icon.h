#pragma once

#include <QColor>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace calyra {

// A single-colour icon, sized by the item: the media set (media_icon_painter.h) for transport,
// favourites, playlists and albums, the application's own set (icon_painter.h) for the rest.
// Items showing the same icon at the same size and colour share one drawing of it.
class AppIcon : public QQuickItem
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

Q_SIGNALS:
    void nameChanged();
    void colorChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    QString m_name;
    QColor m_color = Qt::black;
};

} // namespace calyra
