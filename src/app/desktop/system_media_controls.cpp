/*
 * Builds the MPRIS media controls over the session and window actions on Linux and FreeBSD; on
 * other platforms the arguments go unused and the result is null.
 */
#include "app/desktop/system_media_controls.h"

#include <QtGlobal>

#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
#include "app/desktop/mpris_media_controls.h"
#endif

namespace calyra {

std::unique_ptr<SystemMediaControls> SystemMediaControls::forThisPlatform(MediaSession &session, WindowActions actions)
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    return std::make_unique<MprisMediaControls>(session, std::move(actions));
#else
    Q_UNUSED(session);
    Q_UNUSED(actions);
    return nullptr;
#endif
}

} // namespace calyra
