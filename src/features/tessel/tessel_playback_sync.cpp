/*
 * Forwards each playback change from the audio handler to the cast controller, which pushes it
 * only while its session is active.
 */
#include "features/tessel/tessel_playback_sync.h"

#include "core/audio/calyra_audio_handler.h"
#include "features/tessel/cast_controller.h"

namespace calyra {

TesselPlaybackSync::TesselPlaybackSync(CalyraAudioHandler &handler, std::function<CastController &()> controller,
                                       QObject *parent)
    : QObject(parent)
    , m_controller(std::move(controller))
{
    connect(&handler, &CalyraAudioHandler::playbackStateChanged, this, &TesselPlaybackSync::onPlaybackState);
    // Runs once directly so a session that is already active gets the current state without
    // waiting for a change.
    onPlaybackState(handler.playbackState());
}

// The state argument is unused; syncPlaybackState takes nothing from here.
void TesselPlaybackSync::onPlaybackState(const PlaybackState &)
{
    CastController &controller = m_controller();
    if (controller.state().isActive()) {
        auto pushing = controller.syncPlaybackState();
    }
}

} // namespace calyra
