#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace calyra {

// The application's mark in one colour, for tinted places (badges, splash).
class CalyraLogo : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    /// The colour the mark is drawn in.
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit CalyraLogo(QQuickItem *parent = nullptr);

    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void colorChanged();

private:
    QColor m_color = Qt::white;
};

} // namespace calyra
