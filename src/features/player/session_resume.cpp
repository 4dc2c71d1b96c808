#include "features/player/session_resume.h"

#include "core/audio/calyra_audio_handler.h"
#include "core/session/session_state.h"
#include "features/player/data/playback_repository.h"
#include "features/player/player.h"

#include <QPointer>

#include <chrono>

namespace calyra {

SessionResume::SessionResume(SessionState &session, CalyraAudioHandler &handler, Player &player,
                             PlaybackRepository &playback, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_handler(handler)
    , m_player(player)
    , m_playback(playback)
{
    connect(&m_session, &SessionState::sessionBegan, this, &SessionResume::scheduleResume);
    // Start-up with a stored session.
    if (m_session.signedIn())
        scheduleResume();
}

void SessionResume::scheduleResume()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            auto task = resume();
            Q_UNUSED(task);
        },
        Qt::QueuedConnection);
}

QCoro::Task<> SessionResume::resume()
{
    QPointer<SessionResume> self(this);
    try {
        co_await resumeSteps();
    } catch (...) {
        // An unreachable server, no resume record or a stream that does not load: stay silent.
    }
    if (self)
        Q_EMIT self->resumeFinished();
}

QCoro::Task<> SessionResume::resumeSteps()
{
    if (m_handler.hasMediaItem())
        co_return;
    QPointer<SessionResume> self(this);
    const std::optional<ResumeInfo> info = co_await m_playback.getResumeActive();
    // A track the user started while the answer was on its way wins over the remembered one.
    if (!self || !info || m_handler.hasMediaItem())
        co_return;
    Player *player = &m_player;
    co_await player->playTrack(info->track());
    co_await player->seek(std::chrono::milliseconds(info->positionMs()));
    if (!info->wasPlaying())
        co_await player->pause();
}

} // namespace calyra
