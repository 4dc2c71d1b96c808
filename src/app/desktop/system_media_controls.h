#pragma once

#include "app/desktop/window_actions.h"

#include <QObject>

#include <memory>

namespace calyra {

class MediaSession;

// The desktop's own media controls (keyboard media keys, the panel's player, the lock screen)
// showing and driving a MediaSession. Each platform has its own; failing to reach it is logged
// once and changes nothing else.
class SystemMediaControls : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // This platform's own, or null where there is none.
    [[nodiscard]] static std::unique_ptr<SystemMediaControls> forThisPlatform(MediaSession &session,
                                                                              WindowActions actions);
};

} // namespace calyra
