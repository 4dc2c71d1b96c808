#pragma once

#include <QColor>
#include <QSize>
#include <QString>

#include <memory>

class QQuickWindow;
class QSGTexture;

namespace calyra {

// An icon drawn once per window, name, colour and pixel size, and shared by every item that
// shows it: a screen shows the same few icons many times over. Null for an unknown name or an
// empty size. Call it where the window's scene graph is updated (updatePaintNode).
[[nodiscard]] std::shared_ptr<QSGTexture> iconTexture(QQuickWindow *window, const QString &name, const QColor &color,
                                                      QSize pixels, qreal pixelRatio);

} // namespace calyra
