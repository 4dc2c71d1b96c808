/*
 * Places and surfaces the main window. initialWindowGeometry is a pure function over screen
 * rectangles. showMainWindow feeds it the live screens, the primary index and the pointer position
 * before showing the window. raiseMainWindow brings an already shown window forward.
 */
#include "app/window_placement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace calyra {

QRect initialWindowGeometry(const QList<QRect> &availableGeometries, qsizetype primaryIndex, QPoint cursor)
{
    if (availableGeometries.isEmpty())
        return QRect(QPoint(0, 0), initialWindowSize);

    // Where available areas overlap, the first screen that contains the pointer wins.
    const auto underPointer = std::find_if(availableGeometries.cbegin(), availableGeometries.cend(),
                                           [&](const QRect &r) { return r.contains(cursor); });
    QRect screen;
    if (underPointer != availableGeometries.cend())
        screen = *underPointer;
    else if (primaryIndex >= 0 && primaryIndex < availableGeometries.size())
        screen = availableGeometries.at(primaryIndex);
    else
        screen = availableGeometries.constFirst();

    // Each side is the initial length cut to the screen, then raised to the minimum. On a 1024×600
    // screen this gives min(1100,1024)=1024 by min(720,600)=600, both at or above 800×600. On a
    // 700×500 screen it gives 800×600.
    const QSize size(std::max(minimumWindowSize.width(), std::min(initialWindowSize.width(), screen.width())),
                     std::max(minimumWindowSize.height(), std::min(initialWindowSize.height(), screen.height())));
    // On a screen smaller than the minimum the window overflows right and down, so its
    // title bar stays reachable.
    const QPoint topLeft(screen.x() + std::max(0, (screen.width() - size.width()) / 2),
                         screen.y() + std::max(0, (screen.height() - size.height()) / 2));
    return QRect(topLeft, size);
}

void showMainWindow(QWindow *window)
{
    QList<QRect> available;
    // Stays 0 when the primary screen is not found in the list, which initialWindowGeometry
    // accepts as well.
    qsizetype primaryIndex = 0;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        if (screen == QGuiApplication::primaryScreen())
            primaryIndex = available.size();
        available.append(screen->availableGeometry());
    }

    // Cleared before the geometry is set, so the new frame applies to the window's normal state.
    window->setWindowStates(Qt::WindowNoState);
    window->setMinimumSize(minimumWindowSize);
    window->setGeometry(initialWindowGeometry(available, primaryIndex, QCursor::pos()));
    window->setTitle(QStringLiteral("Calyra"));
    window->show();
    window->requestActivate();
}

void raiseMainWindow(QWindow *window)
{
    // Only the minimised bit is removed, so a maximised window stays maximised.
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->requestActivate();
}

} // namespace calyra
