#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWindow;

namespace calyra {

inline constexpr QSize initialWindowSize{1100, 720};
inline constexpr QSize minimumWindowSize{800, 600};

// The first frame of the main window: the initial size, shrunk to fit a smaller screen
// but never below the minimum, centred on the screen under the pointer (the primary
// one when no screen contains it). Screens are given by their available geometries.
[[nodiscard]] QRect initialWindowGeometry(const QList<QRect> &availableGeometries, qsizetype primaryIndex,
                                          QPoint cursor);

// Brings the window out of maximised, full-screen or minimised state, gives it its
// initial geometry, minimum size and title, then shows and activates it.
void showMainWindow(QWindow *window);

// Brings the shown window to the front, restoring it when minimised; its size stays.
void raiseMainWindow(QWindow *window);

} // namespace calyra
