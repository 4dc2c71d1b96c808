#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QPainter;

namespace calyra {

// The icons of the shared pieces, screens and menus (transport, favourites, playlists, albums),
// drawn on a 24 × 24 grid; names the application's own set knows are drawn by it. Repaints only
// when its name, colour or size changes.
class MediaIcon : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    /// The icon's name ("play_arrow_rounded", "favorite_border", ...); unknown names draw nothing.
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    /// The colour the icon is drawn in.
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit MediaIcon(QQuickItem *parent = nullptr);

    [[nodiscard]] QString name() const { return m_name; }
    void setName(const QString &name);
    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

    // False for a name neither set knows.
    static bool paintMediaIcon(QPainter &painter, const QString &name, const QColor &color, const QRectF &bounds);

Q_SIGNALS:
    void nameChanged();
    void colorChanged();

private:
    QString m_name;
    QColor m_color = Qt::black;
};

} // namespace calyra
