#include "shared/transport_controls.h"

#include "app/app_bridge.h"
#include "app/composition_root.h"
#include "core/audio/calyra_audio_handler.h"
#include "core/utils/time_format.h"
#include "features/player/now_playing_layout.h"
#include "features/player/player.h"

#include <QVariantMap>

#include <algorithm>
#include <stdexcept>

namespace calyra {

namespace {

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
    connect(&AppBridge::instance(), &AppBridge::rootChanged, this, &TransportControls::connectHandler);
    connectHandler();
}

TransportControls *TransportControls::create(QQmlEngine *, QJSEngine *)
{
    return new TransportControls;
}

void TransportControls::connectHandler()
{
    if (m_handler) {
        m_handler->disconnect(this);
        m_handler->player().disconnect(this);
    }
    m_handler = nullptr;
    if (AppBridge::installed()) {
        try {
            m_handler = &AppBridge::root().audioHandlerProvider();
        } catch (const std::logic_error &) {
            // A run without audio (some tests): nothing plays, nothing is shown.
        }
    }
    if (m_handler) {
        connect(m_handler, &CalyraAudioHandler::playbackStateChanged, this, &TransportControls::takeState);
        connect(m_handler, &CalyraAudioHandler::queueChanged, this, &TransportControls::rebuildQueue);
        connect(m_handler, &CalyraAudioHandler::mediaItemChanged, this, [this] {
            Q_EMIT currentTrackChanged();
            Q_EMIT durationChanged();
            rebuildQueue();
        });
        AudioPlayer &player = m_handler->player();
        connect(&player, &AudioPlayer::positionChanged, this, &TransportControls::positionChanged);
        connect(&player, &AudioPlayer::durationChanged, this, &TransportControls::durationChanged);
        player.setPositionWatched(m_watched);
    }
    takeState(m_handler ? m_handler->playbackState() : PlaybackState{});
    Q_EMIT currentTrackChanged();
    Q_EMIT positionChanged();
    Q_EMIT durationChanged();
    rebuildQueue();
}

void TransportControls::setWatched(bool watched)
{
    if (watched == m_watched)
        return;
    m_watched = watched;
    if (m_handler)
        m_handler->player().setPositionWatched(watched);
    Q_EMIT watchedChanged();
}

void TransportControls::takeState(const PlaybackState &state)
{
    if (state.playing != m_playing) {
        m_playing = state.playing;
        Q_EMIT playingChanged();
    }
    if (state.bufferedPosition.count() != m_bufferedMs) {
        m_bufferedMs = state.bufferedPosition.count();
        Q_EMIT bufferedChanged();
    }
    const bool shuffleOn = state.shuffleMode == ShuffleMode::All;
    if (shuffleOn != m_shuffleOn || state.repeatMode != m_repeatMode) {
        m_shuffleOn = shuffleOn;
        m_repeatMode = state.repeatMode;
        Q_EMIT modesChanged();
    }
}

void TransportControls::rebuildQueue()
{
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
    if (rows == m_queue)
        return;
    m_queue = rows;
    Q_EMIT queueChanged();
}

QString TransportControls::currentTrackId() const
{
    return m_handler && m_handler->hasMediaItem() ? m_handler->mediaItem()->id : QString();
}

qint64 TransportControls::positionMs() const
{
    return m_handler && m_handler->hasMediaItem() ? std::max<qint64>(0, m_handler->player().positionMs()) : 0;
}

qint64 TransportControls::durationMs() const
{
    if (!m_handler || !m_handler->hasMediaItem())
        return 0;
    if (const auto duration = m_handler->player().duration())
        return duration->count();
    return m_handler->mediaItem()->durationMs();
}

QString TransportControls::formatTime(qint64 ms)
{
    return formatPlaybackTime(ms);
}

qint64 TransportControls::bufferedMs() const
{
    return m_bufferedMs;
}

bool TransportControls::shuffleOn() const
{
    return m_shuffleOn;
}

RepeatMode TransportControls::repeatMode() const
{
    return m_repeatMode;
}

QString TransportControls::repeatModeName() const
{
    switch (m_repeatMode) {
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

void TransportControls::send(const std::function<QCoro::Task<>(Player &)> &command)
{
    // Without an audio handler the root has no player to give.
    if (!m_handler || !AppBridge::installed())
        return;
    unreported(command(AppBridge::root().playerProvider()));
}

void TransportControls::togglePlayPause()
{
    const bool playing = m_playing;
    send([playing](Player &player) { return playing ? player.pause() : player.play(); });
}

void TransportControls::play()
{
    send([](Player &player) { return player.play(); });
}

void TransportControls::pause()
{
    send([](Player &player) { return player.pause(); });
}

void TransportControls::setShuffle(bool enabled)
{
    if (casting())
        return;
    send([enabled](Player &player) { return player.setShuffle(enabled); });
}

void TransportControls::setRepeat(RepeatMode mode)
{
    if (casting())
        return;
    send([mode](Player &player) { return player.setRepeat(mode); });
}

void TransportControls::previous()
{
    send([](Player &player) { return player.skipToPrevious(); });
}

void TransportControls::next()
{
    send([](Player &player) { return player.skipToNext(); });
}

void TransportControls::seek(qint64 positionMs)
{
    const auto position = std::chrono::milliseconds(std::max<qint64>(0, positionMs));
    send([position](Player &player) { return player.seek(position); });
}

void TransportControls::seekBy(qint64 deltaMs)
{
    if (!m_handler || !m_handler->hasMediaItem())
        return;
    qint64 target = std::max<qint64>(0, positionMs() + deltaMs);
    if (const qint64 duration = durationMs(); duration > 0)
        target = std::min(target, duration);
    seek(target);
}

void TransportControls::toggleShuffle()
{
    if (casting())
        return;
    const bool enable = !m_shuffleOn;
    send([enable](Player &player) { return player.setShuffle(enable); });
}

void TransportControls::cycleRepeat()
{
    if (casting())
        return;
    const RepeatMode mode = nextRepeatMode(m_repeatMode);
    send([mode](Player &player) { return player.setRepeat(mode); });
}

} // namespace calyra
