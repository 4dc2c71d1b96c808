#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace calyra {

// The shell's backdrop: a radial gradient from near the top right, in the dark or light pair
// of colours. Redrawn only when resized or switched.
class ShellBackground : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    /// Draws the dark pair of colours.
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)

public:
    explicit ShellBackground(QQuickItem *parent = nullptr);

    [[nodiscard]] bool dark() const { return m_dark; }
    void setDark(bool dark);

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

Q_SIGNALS:
    void darkChanged();

private:
    bool m_dark = true;
    bool m_stale = true; // the drawing no longer matches the size or the colours
};

} // namespace calyra
