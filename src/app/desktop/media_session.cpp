/*
 * Presents playback to the desktop's media service. Reads and commands go through
 * TransportControls, while the current item and its allowed actions come from the audio handler,
 * and the optional CoverFile supplies artwork. State changes are forwarded as changed(). Position
 * updates are instead checked by m_jump against an anchor taken on item and play-state changes, so
 * only jumps raise seeked(). Commands check capabilities() first and do nothing when the handler
 * does not offer them.
 */
#include "app/desktop/media_session.h"

#include "app/desktop/cover_file.h"
#include "core/audio/calyra_audio_handler.h"
#include "shared/transport_controls.h"

#include <algorithm>

namespace calyra {

namespace {

// A lasting empty optional, so item() can return a reference even when the handler is gone.
const std::optional<MediaItem> noItem;

bool hasControl(const PlaybackState &state, MediaAction action)
{
    return std::any_of(state.controls.cbegin(), state.controls.cend(),
                       [action](const MediaControl &control) { return control.action == action; });
}

} // namespace

MediaSession::MediaSession(TransportControls &transport, CalyraAudioHandler &handler, CoverFile *cover, QObject *parent)
    : QObject(parent)
    , m_transport(transport)
    , m_handler(&handler)
    , m_cover(cover)
{
    m_clock.start();
    // Position is left out here: it changes continuously and is reported through seeked only when
    // it jumps.
    for (const auto signal : {&TransportControls::playingChanged, &TransportControls::durationChanged,
                              &TransportControls::modesChanged, &TransportControls::castingChanged}) {
        connect(&transport, signal, this, &MediaSession::changed);
    }
    // Playing or pausing changes how the position moves, so the anchor is taken again.
    connect(&transport, &TransportControls::playingChanged, this, &MediaSession::anchorPosition);
    connect(&transport, &TransportControls::positionChanged, this, &MediaSession::onPositionChanged);
    connect(&handler, &CalyraAudioHandler::playbackStateChanged, this, &MediaSession::changed);
    connect(&handler, &CalyraAudioHandler::mediaItemChanged, this, &MediaSession::onItemChanged);
    if (cover)
        connect(cover, &CoverFile::pathChanged, this, &MediaSession::changed);
    // Picks up the cover and anchor for an item that already exists at construction.
    onItemChanged();
}

MediaSession::~MediaSession() = default;

MediaSession::Status MediaSession::status() const
{
    if (!item())
        return Status::Stopped;
    if (m_transport.playing())
        return Status::Playing;
    // Not playing but with an item: Idle or Completed read as Stopped, and any other processing
    // state reads as Paused.
    const ProcessingState processing = m_handler->playbackState().processingState;
    return processing == ProcessingState::Idle || processing == ProcessingState::Completed ? Status::Stopped
                                                                                           : Status::Paused;
}

const std::optional<MediaItem> &MediaSession::item() const
{
    // The QPointer becomes null if the handler is destroyed, and the empty optional stands in.
    return m_handler ? m_handler->mediaItem() : noItem;
}

QString MediaSession::trackId() const
{
    return item() ? item()->id : QString();
}

qint64 MediaSession::positionMs() const
{
    return m_transport.positionMs();
}

qint64 MediaSession::durationMs() const
{
    return m_transport.durationMs();
}

RepeatMode MediaSession::repeatMode() const
{
    return m_transport.repeatMode();
}

bool MediaSession::shuffle() const
{
    return m_transport.shuffleOn();
}

double MediaSession::rate() const
{
    return m_handler ? m_handler->playbackState().speed : 1.0;
}

MediaSession::Capabilities MediaSession::capabilities() const
{
    if (!m_handler || !item())
        return {};
    const PlaybackState &state = m_handler->playbackState();
    // The desktop has separate play and pause flags, but the handler lists a play or a pause
    // control; either one enables both.
    const bool toggles = hasControl(state, MediaAction::Play) || hasControl(state, MediaAction::Pause);
    // Seek is looked up in systemActions, not in the list of visible controls.
    return Capabilities{
        .canGoNext = hasControl(state, MediaAction::SkipToNext),
        .canGoPrevious = hasControl(state, MediaAction::SkipToPrevious),
        .canPlay = toggles,
        .canPause = toggles,
        .canSeek = state.systemActions.contains(MediaAction::Seek),
    };
}

QString MediaSession::coverFile() const
{
    return m_cover ? m_cover->path() : QString();
}

void MediaSession::play()
{
    if (capabilities().canPlay)
        m_transport.play();
}

void MediaSession::pause()
{
    if (capabilities().canPause)
        m_transport.pause();
}

void MediaSession::togglePlayPause()
{
    // Gated on canPlay alone, which always equals canPause.
    if (capabilities().canPlay)
        m_transport.togglePlayPause();
}

void MediaSession::stop()
{
    // No engine stop: the item stays, paused at its start.
    if (!item())
        return;
    m_transport.pause();
    m_transport.seek(0);
}

void MediaSession::next()
{
    if (capabilities().canGoNext)
        m_transport.next();
}

void MediaSession::previous()
{
    if (capabilities().canGoPrevious)
        m_transport.previous();
}

void MediaSession::seekBy(qint64 deltaMs)
{
    if (!capabilities().canSeek)
        return;
    const qint64 duration = durationMs();
    // Example: with duration 200000 and position 195000, a delta of 10000 reaches 205000 ≥
    // duration, so playback goes on to the next item instead of seeking past the end. While the
    // duration is unknown (0), the relative seek always happens.
    if (duration > 0 && positionMs() + deltaMs >= duration) {
        m_transport.next();
        return;
    }
    m_transport.seekBy(deltaMs);
}

void MediaSession::seekTo(qint64 positionMs)
{
    const qint64 duration = durationMs();
    // While the duration is unknown (0), only negative positions are rejected.
    if (!capabilities().canSeek || positionMs < 0 || (duration > 0 && positionMs > duration))
        return;
    m_transport.seek(positionMs);
}

void MediaSession::setRepeatMode(RepeatMode mode)
{
    m_transport.setRepeat(mode);
}

void MediaSession::setShuffle(bool enabled)
{
    m_transport.setShuffle(enabled);
}

void MediaSession::onItemChanged()
{
    if (m_cover) {
        // No item, or an item without art, passes an empty address, which removes the current
        // cover file.
        const std::optional<QUrl> art = item() ? item()->artUri : std::nullopt;
        m_cover->show(art ? art->toString(QUrl::FullyEncoded) : QString());
    }
    // A new item restarts position tracking, so its starting position is not reported as a jump.
    anchorPosition();
    Q_EMIT changed();
}

void MediaSession::onPositionChanged()
{
    // A position reported for a track other than the anchored one re-anchors instead of emitting
    // seeked, so a change of track is never taken for a seek.
    if (trackId() != m_anchoredTrack) {
        anchorPosition();
        return;
    }
    const qint64 position = positionMs();
    if (m_jump.moved(position, m_clock.elapsed()))
        Q_EMIT seeked(position);
}

void MediaSession::anchorPosition()
{
    m_anchoredTrack = trackId();
    // Records the position, clock time, playing flag and rate that m_jump.moved later compares
    // positions against.
    m_jump.anchor(positionMs(), m_clock.elapsed(), m_transport.playing(), rate());
}

} // namespace calyra
