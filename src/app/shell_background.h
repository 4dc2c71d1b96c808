#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace calyra {

// The shell's backdrop: a radial gradient from near the top right, in the dark or light pair
// of colours. Repaints only when resized or switched.
class ShellBackground : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    /// Draws the dark pair of colours.
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)

public:
    explicit ShellBackground(QQuickItem *parent = nullptr);

    [[nodiscard]] bool dark() const { return m_dark; }
    void setDark(bool dark);

    void paint(QPainter *painter) override;

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

Q_SIGNALS:
    void darkChanged();

private:
    bool m_dark = true;
};

} // namespace calyra
