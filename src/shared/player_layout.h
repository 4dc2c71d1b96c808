/*
 * Exposes the now-playing layout decisions to QML as a singleton whose static invokables pass
 * window or body widths straight to NowPlayingLayout.
 */
#pragma once

#include "features/player/now_playing_layout.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace calyra {

// The full player's layout choices for QML.
class PlayerLayoutElement : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PlayerLayout)
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static qreal artworkSide(qreal windowWidth, qreal windowHeight)
    {
        // The two numbers are packed into the single size value NowPlayingLayout takes.
        return NowPlayingLayout::artworkSide({windowWidth, windowHeight});
    }
    Q_INVOKABLE static bool showsLyricsButton(qreal windowWidth)
    {
        return NowPlayingLayout::showsLyricsButton(windowWidth);
    }
    Q_INVOKABLE static bool showsSidePanel(qreal bodyWidth) { return NowPlayingLayout::showsSidePanel(bodyWidth); }
};

} // namespace calyra
