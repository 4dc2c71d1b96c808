/*
 * Presents playback state and transport commands to QML, reading the Google Cast controller while
 * it casts and otherwise the local audio handler and its player. connectHandler rewires every
 * signal whenever the bridge's root changes. Each getter picks the device through casting(), and
 * announce() compares a Shown snapshot from before and after a change so that only the
 * notifications whose values moved are emitted. Commands go through send(), which runs the cast
 * variant while casting and otherwise hands the local coroutine to the Player's runRequest. The
 * queue is turned into a list of maps and is announced again only when it differs.
 */
#include "shared/transport_controls.h"

#include "app/app_bridge.h"
#include "app/composition_root.h"
#include "core/audio/calyra_audio_handler.h"
#include "core/utils/time_format.h"
#include "features/cast/google_cast_controller.h"
#include "features/player/now_playing_layout.h"
#include "features/player/player.h"

#include <QVariantMap>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace calyra {

namespace {

// Awaits a command's coroutine and swallows any exception it throws, so a failing receiver call
// does not escape into the caller; the outcome is reported nowhere.
QCoro::Task<> unreported(QCoro::Task<> operation)
{
    try {
        co_await std::move(operation);
    } catch (...) {
    }
}

} // namespace

TransportControls::TransportControls(QObject *parent)
    : QObject(parent)
{
    // The root can be installed or replaced after construction, so the wiring is redone on each
    // rootChanged; the direct call covers a root that is already installed.
    connect(&AppBridge::instance(), &AppBridge::rootChanged, this, &TransportControls::connectHandler);
    connectHandler();
}

TransportControls *TransportControls::create(QQmlEngine *, QJSEngine *)
{
    return new TransportControls;
}

void TransportControls::connectHandler()
{
    // Connections from the previous handler, its player and the cast controller are dropped first,
    // so a replaced root never drives this object twice.
    if (m_handler) {
        m_handler->disconnect(this);
        m_handler->player().disconnect(this);
    }
    if (m_cast)
        QObject::disconnect(m_cast, nullptr, this, nullptr);
    m_handler = nullptr;
    m_cast = nullptr;
    if (AppBridge::installed()) {
        // A logic_error from the provider leaves m_handler null, and every getter then falls back
        // to its empty value.
        try {
            m_handler = &AppBridge::root().audioHandlerProvider();
        } catch (const std::logic_error &) {
            // A run without audio (some tests): nothing plays, nothing is shown.
        }
    }
    if (m_handler) {
        // The controller needs the handler: without audio there is nothing to cast either.
        m_cast = &AppBridge::root().googleCastProvider();
        connect(m_cast, &GoogleCastController::stateChanged, this, &TransportControls::announce);
        connect(m_handler, &CalyraAudioHandler::playbackStateChanged, this, &TransportControls::takeState);
        connect(m_handler, &CalyraAudioHandler::queueChanged, this, &TransportControls::rebuildQueue);
        connect(m_handler, &CalyraAudioHandler::mediaItemChanged, this, [this] {
            Q_EMIT currentTrackChanged();
            announce();
            rebuildQueue();
        });
        AudioPlayer &player = m_handler->player();
        connect(&player, &AudioPlayer::positionChanged, this, &TransportControls::announce);
        connect(&player, &AudioPlayer::durationChanged, this, &TransportControls::announce);
        // The player is given the current watched flag, so a value set before this handler existed
        // still applies to it.
        player.setPositionWatched(m_watched);
    }
    // Without a handler, a default PlaybackState resets playing, buffered, shuffle and repeat.
    takeState(m_handler ? m_handler->playbackState() : PlaybackState{});
    // Everything may differ after a switch, including the current item, so all the signals are
    // sent unconditionally, and m_shown is taken afresh for the next comparison.
    m_shown = shown();
    Q_EMIT castingChanged();
    Q_EMIT playingChanged();
    Q_EMIT currentTrackChanged();
    Q_EMIT positionChanged();
    Q_EMIT durationChanged();
    Q_EMIT bufferedChanged();
    Q_EMIT modesChanged();
    rebuildQueue();
}

void TransportControls::setWatched(bool watched)
{
    // An unchanged value writes nothing to the player and emits nothing.
    if (watched == m_watched)
        return;
    m_watched = watched;
    if (m_handler)
        m_handler->player().setPositionWatched(watched);
    Q_EMIT watchedChanged();
}

void TransportControls::takeState(const PlaybackState &state)
{
    m_playing = state.playing;
    m_bufferedMs = state.bufferedPosition.count();
    // Only ShuffleMode::All counts as on; any other shuffle mode shows as off.
    m_shuffleOn = state.shuffleMode == ShuffleMode::All;
    m_repeatMode = state.repeatMode;
    announce();
}

TransportControls::Shown TransportControls::shown() const
{
    return {.casting = casting(),
            .playing = playing(),
            .positionMs = positionMs(),
            .durationMs = durationMs(),
            .bufferedMs = bufferedMs(),
            .shuffleOn = shuffleOn(),
            .repeatMode = repeatMode()};
}

void TransportControls::announce()
{
    const Shown now = shown();
    // std::exchange stores the new snapshot and returns the old one. For example, a position
    // moving from 41000 to 42000 with nothing else changed emits only positionChanged.
    const Shown before = std::exchange(m_shown, now);
    if (now.casting != before.casting)
        Q_EMIT castingChanged();
    if (now.playing != before.playing)
        Q_EMIT playingChanged();
    if (now.positionMs != before.positionMs)
        Q_EMIT positionChanged();
    if (now.durationMs != before.durationMs)
        Q_EMIT durationChanged();
    if (now.bufferedMs != before.bufferedMs)
        Q_EMIT bufferedChanged();
    // Shuffle and repeat share modesChanged, so a change in either one emits it once.
    if (now.shuffleOn != before.shuffleOn || now.repeatMode != before.repeatMode)
        Q_EMIT modesChanged();
}

void TransportControls::rebuildQueue()
{
    // Read once so that every row is compared with the same id; with an empty id no row is marked
    // current.
    const QString current = currentTrackId();
    QVariantList rows;
    if (m_handler) {
        for (const MediaItem &item : m_handler->queue()) {
            rows.append(QVariantMap{
                {QStringLiteral("title"), item.title},
                {QStringLiteral("artist"), item.artist},
                {QStringLiteral("current"), !current.isEmpty() && item.id == current},
                {QStringLiteral("durationText"), item.duration ? formatDuration(*item.duration) : QString()},
            });
        }
    }
    // The lists are compared map by map, so an identical queue emits nothing, while a moved
    // current flag alone counts as a change.
    if (rows == m_queue)
        return;
    m_queue = rows;
    Q_EMIT queueChanged();
}

QString TransportControls::currentTrackId() const
{
    // hasMediaItem guards the dereference of mediaItem().
    return m_handler && m_handler->hasMediaItem() ? m_handler->mediaItem()->id : QString();
}

bool TransportControls::casting() const
{
    // m_cast is a QPointer, so a destroyed controller reads as not casting.
    return m_cast && m_cast->state().casting;
}

bool TransportControls::playing() const
{
    // While casting, the receiver's isPlaying wins; m_playing keeps holding the local state in the
    // meantime.
    return casting() ? m_cast->state().isPlaying : m_playing;
}

qint64 TransportControls::positionMs() const
{
    // Negative positions from either device are clamped to 0; locally, with no item, the position
    // is 0.
    if (casting())
        return std::max<qint64>(0, m_cast->state().positionMs);
    return m_handler && m_handler->hasMediaItem() ? std::max<qint64>(0, m_handler->player().positionMs()) : 0;
}

qint64 TransportControls::durationMs() const
{
    const bool hasItem = m_handler && m_handler->hasMediaItem();
    // The duration is chosen in this order: a positive receiver duration while casting, else the
    // player's duration when it reports one (not while casting), else the item's durationMs(),
    // else 0 without an item. A receiver reporting 0 therefore falls through to the item's value.
    if (casting()) {
        // A receiver that reports no length, or a nonsensical one, leaves the item's.
        if (const auto duration = m_cast->state().durationMs; duration && *duration > 0)
            return *duration;
    } else if (hasItem) {
        if (const auto duration = m_handler->player().duration())
            return duration->count();
    }
    return hasItem ? m_handler->mediaItem()->durationMs() : 0;
}

QString TransportControls::formatTime(qint64 ms)
{
    return formatPlaybackTime(ms);
}

qint64 TransportControls::bufferedMs() const
{
    // The receiver gives no buffered position, so 0 is shown while casting.
    return casting() ? 0 : m_bufferedMs;
}

bool TransportControls::shuffleOn() const
{
    return !casting() && m_shuffleOn;
}

RepeatMode TransportControls::repeatMode() const
{
    return casting() ? RepeatMode::None : m_repeatMode;
}

QString TransportControls::repeatModeName() const
{
    // Maps the enum to the names QML compares against; RepeatMode::None, and any value outside
    // these cases, gives "none".
    switch (repeatMode()) {
    case RepeatMode::One:
        return QStringLiteral("one");
    case RepeatMode::Group:
        return QStringLiteral("group");
    case RepeatMode::All:
        return QStringLiteral("all");
    case RepeatMode::None:
        break;
    }
    return QStringLiteral("none");
}

void TransportControls::send(const LocalCommand &local, const CastCommand &cast)
{
    // While casting, the local command is never run, and a null cast command makes the call do
    // nothing.
    if (casting()) {
        if (cast)
            unreported(cast(*m_cast));
        return;
    }
    // Without an audio handler the root has no player to give.
    if (!m_handler || !AppBridge::installed())
        return;
    // Local commands run through the Player from the root; a run without a handler has returned
    // before this point.
    Player &player = AppBridge::root().playerProvider();
    // The coroutine from the local command goes to runRequest, and its result is not used here.
    auto request = player.runRequest(local(player));
    Q_UNUSED(request);
}

void TransportControls::togglePlayPause()
{
    // Decided at call time from playing(), which reads the receiver while casting, so the toggle
    // follows whichever device is playing.
    const bool wasPlaying = playing();
    send([wasPlaying](Player &player) { return wasPlaying ? player.pause() : player.play(); },
         [wasPlaying](GoogleCastController &cast) { return wasPlaying ? cast.pause() : cast.play(); });
}

void TransportControls::play()
{
    send([](Player &player) { return player.play(); }, [](GoogleCastController &cast) { return cast.play(); });
}

void TransportControls::pause()
{
    send([](Player &player) { return player.pause(); }, [](GoogleCastController &cast) { return cast.pause(); });
}

void TransportControls::setShuffle(bool enabled)
{
    // No cast command: shuffle and repeat have no receiver counterpart here, so both do nothing
    // while casting.
    send([enabled](Player &player) { return player.setShuffle(enabled); }, {});
}

void TransportControls::setRepeat(RepeatMode mode)
{
    send([mode](Player &player) { return player.setRepeat(mode); }, {});
}

void TransportControls::previous()
{
    send([](Player &player) { return player.skipToPrevious(); },
         [](GoogleCastController &cast) { return cast.skipToPrevious(); });
}

void TransportControls::next()
{
    send([](Player &player) { return player.skipToNext(); },
         [](GoogleCastController &cast) { return cast.skipToNext(); });
}

void TransportControls::seek(qint64 positionMs)
{
    // Negative targets clamp to 0 before either device sees them.
    const auto position = std::chrono::milliseconds(std::max<qint64>(0, positionMs));
    send([position](Player &player) { return player.seek(position); },
         [position](GoogleCastController &cast) { return cast.seek(position); });
}

void TransportControls::seekBy(qint64 deltaMs)
{
    // Locally, with no current item there is no position to move from.
    if (!casting() && (!m_handler || !m_handler->hasMediaItem()))
        return;
    // Position 95000 with delta 10000 and duration 100000 gives 105000, clamped to 100000; delta
    // -120000 gives 0. With a duration of 0, only the lower clamp applies.
    qint64 target = std::max<qint64>(0, positionMs() + deltaMs);
    if (const qint64 duration = durationMs(); duration > 0)
        target = std::min(target, duration);
    seek(target);
}

// The receiver plays the cast queue in order and repeats as it was when casting began.

void TransportControls::toggleShuffle()
{
    // Toggles the local flag m_shuffleOn rather than shuffleOn(), which reads off while casting.
    const bool enable = !m_shuffleOn;
    send([enable](Player &player) { return player.setShuffle(enable); }, {});
}

void TransportControls::cycleRepeat()
{
    // Advances from the local repeat mode, not from the value masked to None while casting.
    const RepeatMode mode = nextRepeatMode(m_repeatMode);
    send([mode](Player &player) { return player.setRepeat(mode); }, {});
}

} // namespace calyra
