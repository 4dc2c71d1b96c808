/*
 * Turns queue and single-track requests into AudioPlayer sources and mirrors the player into a
 * PlaybackState and a current media item. Every source change goes through
 * setAudioSourceWithRetry, which tries up to three times with growing pauses and throws
 * AudioLoadInterrupted as soon as a newer request or a player load takes over. Player events
 * rebuild the PlaybackState from the last event and the player's live fields, and index changes
 * update the media item from the tag each source was built with. When the player reports
 * Completed, a queued call tries to skip to the next item.
 */
#include "core/audio/calyra_audio_handler.h"

#include "core/audio/audio_errors.h"
#include "core/utils/clock.h"
#include "core/utils/uri_format_exception.h"

#include <QPointer>
#include <QUrl>

#include <stdexcept>

namespace calyra {

namespace {

// Two pauses at most between attempts: 300 ms after the first and 600 ms after the second.
constexpr int maxSourceAttempts = 3;

AudioLoadInterrupted superseded()
{
    return AudioLoadInterrupted(QStringLiteral("Superseded by a newer audio source"));
}

// A URL that is invalid even in tolerant mode throws UriFormatException; a valid one is stored
// fully encoded, and missing headers become an empty map.
AudioSource parsedSource(const QString &url, const StreamHeaders &headers)
{
    const QUrl parsed(url, QUrl::TolerantMode);
    if (!parsed.isValid())
        throw UriFormatException(QStringLiteral("Invalid URI: %1").arg(parsed.errorString()));
    return AudioSource{parsed.toString(QUrl::FullyEncoded), headers.value_or(QMap<QString, QString>{})};
}

RepeatMode repeatModeOf(LoopMode mode)
{
    switch (mode) {
    case LoopMode::One:
        return RepeatMode::One;
    case LoopMode::All:
        return RepeatMode::All;
    case LoopMode::Off:
        break;
    }
    return RepeatMode::None;
}

// The player has no group loop, so Group plays as All and is broadcast back as All.
LoopMode loopModeOf(RepeatMode mode)
{
    switch (mode) {
    case RepeatMode::One:
        return LoopMode::One;
    case RepeatMode::Group:
    case RepeatMode::All:
        return LoopMode::All;
    case RepeatMode::None:
        break;
    }
    return LoopMode::Off;
}

} // namespace

CalyraAudioHandler::CalyraAudioHandler(std::unique_ptr<AudioBackend> backend, QObject *parent)
    : QObject(parent)
    , m_backend(std::move(backend))
    , m_player(std::make_unique<AudioPlayer>(*m_backend))
{
    AudioPlayer *player = m_player.get();
    // Kept so mode changes can rebroadcast with the latest position and index.
    connect(player, &AudioPlayer::playbackEventOccurred, this, [this](const PlaybackEvent &event) {
        m_lastPlaybackEvent = event;
        broadcastState(event);
    });
    connect(player, &AudioPlayer::currentIndexChanged, this, [this] {
        if (const auto index = m_player->currentIndex())
            showItemAt(*index);
    });
    connect(player, &AudioPlayer::loopModeChanged, this, &CalyraAudioHandler::rebroadcastState);
    connect(player, &AudioPlayer::shuffleModeEnabledChanged, this, &CalyraAudioHandler::rebroadcastState);
    // finishCurrentItem completes only when nothing follows, so the queued skip does something
    // only if nextIndex yields an item by the time it runs.
    connect(player, &AudioPlayer::processingStateChanged, this, [this] {
        if (m_player->processingState() != ProcessingState::Completed)
            return;
        // Out of the player's own notification, so the skip starts from a settled player.
        QMetaObject::invokeMethod(
            this,
            [this] {
                auto skip = skipAfterCompletion();
                Q_UNUSED(skip);
            },
            Qt::QueuedConnection);
    });
}

CalyraAudioHandler::~CalyraAudioHandler() = default;

QCoro::Task<> CalyraAudioHandler::loadQueue(QList<MediaItem> items, QStringList urls, StreamHeaders headers,
                                            int startIndex)
{
    // The queue and media item change before validation, so they stay changed even when this
    // throws. An out-of-range start index clears the media item, and setSources then throws
    // std::out_of_range on each of the three attempts.
    setQueue(items);
    setMediaItem(items.isEmpty() || startIndex < 0 || startIndex >= items.size()
                     ? std::nullopt
                     : std::optional<MediaItem>(items.at(startIndex)));
    if (urls.size() < items.size())
        throw std::invalid_argument("one stream URL is needed per queue item");
    QList<AudioSource> sources;
    sources.reserve(items.size());
    // URLs beyond the number of items are ignored.
    for (qsizetype i = 0; i < items.size(); ++i)
        sources.append(parsedSource(urls.at(i), headers));
    co_await loadSources(std::move(items), std::move(sources), startIndex);
}

QCoro::Task<> CalyraAudioHandler::loadQueue(QList<MediaItem> items, QList<AudioSource> sources, int startIndex)
{
    setQueue(items);
    setMediaItem(items.isEmpty() || startIndex < 0 || startIndex >= items.size()
                     ? std::nullopt
                     : std::optional<MediaItem>(items.at(startIndex)));
    if (sources.size() < items.size())
        throw std::invalid_argument("one stream source is needed per queue item");
    // Each given source is parsed again, so its URL is checked and re-encoded the same way as a
    // plain string.
    for (AudioSource &source : sources)
        source = parsedSource(source.url, source.headers);
    co_await loadSources(std::move(items), std::move(sources), startIndex);
}

QCoro::Task<> CalyraAudioHandler::loadSources(QList<MediaItem> items, QList<AudioSource> sources, int startIndex)
{
    QList<PlayerSource> concatenation;
    concatenation.reserve(items.size());
    // Items and sources are paired by position; sources beyond the items are dropped.
    for (qsizetype i = 0; i < items.size(); ++i)
        concatenation.append(PlayerSource{sources.at(i), items.at(i)});
    // The lambda holds its own copy of the list, so every retry starts the same load again.
    SourceAction action = [player = m_player.get(), concatenation, startIndex] {
        return player->setSources(concatenation, startIndex);
    };
    co_await setAudioSourceWithRetry(std::move(action));
}

QCoro::Task<> CalyraAudioHandler::playFromTrackId(QString trackId, QString url, StreamHeaders headers,
                                                  std::optional<MediaItem> item)
{
    QPointer<CalyraAudioHandler> self(this);
    // Without an item the track is shown under a placeholder titled Unknown, with only its id set.
    if (!item) {
        MediaItem unknown;
        unknown.id = trackId;
        unknown.title = QStringLiteral("Unknown");
        item = unknown;
    }
    setMediaItem(item);
    const PlayerSource source{parsedSource(url, headers), item};
    SourceAction action = [player = m_player.get(), source] { return player->setSource(source); };
    co_await setAudioSourceWithRetry(std::move(action));
    // The handler may be destroyed while the load runs; playing then would use a dead player.
    if (!self)
        throw superseded();
    co_await m_player->play();
}

QCoro::Task<> CalyraAudioHandler::setAudioSourceWithRetry(SourceAction action)
{
    QPointer<CalyraAudioHandler> self(this);
    // Each request takes a new number; any later request changes it and makes this one give up.
    const quint64 generation = ++m_loadGeneration;
    std::exception_ptr lastError;
    for (int attempt = 1; attempt <= maxSourceAttempts; ++attempt) {
        bool loaded = false;
        bool interrupted = false;
        bool hopeless = false;
        try {
            co_await action();
            loaded = true;
        } catch (const AudioLoadInterrupted &) {
            interrupted = true;
        } catch (const AudioOutputUnavailable &) {
            // Another attempt would open the stream again only to find no output again.
            lastError = std::current_exception();
            hopeless = true;
        } catch (...) {
            lastError = std::current_exception();
        }
        // Even a completed load is reported as superseded when a newer request began meanwhile.
        if (interrupted || !self || m_loadGeneration != generation)
            throw superseded();
        if (loaded)
            co_return;
        // A missing output stops the retries at once, keeping its error for the caller.
        if (hopeless || attempt == maxSourceAttempts)
            break;
        // Read before the pause, so a skip that loads in the player during the pause also ends
        // this request.
        const quint64 playerLoads = m_player->loadGeneration();
        co_await Clock::sleep(std::chrono::milliseconds(attempt * 300));
        // A load (or skip) that began during the pause owns the player now.
        if (!self || m_loadGeneration != generation || m_player->loadGeneration() != playerLoads)
            throw superseded();
    }
    // The last failure reaches the caller unchanged.
    if (lastError)
        std::rethrow_exception(lastError);
    throw AudioStateError(QStringLiteral("Unable to set audio source"));
}

QCoro::Task<> CalyraAudioHandler::play()
{
    co_await m_player->play();
}

QCoro::Task<> CalyraAudioHandler::pause()
{
    co_await m_player->pause();
}

QCoro::Task<> CalyraAudioHandler::seek(std::chrono::milliseconds position)
{
    co_await m_player->seek(position);
}

QCoro::Task<> CalyraAudioHandler::skipToNext()
{
    // Checked first so a skip with nothing to follow neither loads nor starts playback.
    if (!m_player->hasNext())
        co_return;
    QPointer<CalyraAudioHandler> self(this);
    co_await m_player->seekToNext();
    if (!self)
        co_return;
    co_await m_player->play();
    if (!self)
        co_return;
    // The media item is set here again, even though currentIndexChanged may already have set it
    // during the load.
    showItemAt(m_player->currentIndex().value_or(0));
}

QCoro::Task<> CalyraAudioHandler::skipToPrevious()
{
    if (!m_player->hasPrevious())
        co_return;
    QPointer<CalyraAudioHandler> self(this);
    co_await m_player->seekToPrevious();
    if (!self)
        co_return;
    co_await m_player->play();
    if (!self)
        co_return;
    showItemAt(m_player->currentIndex().value_or(0));
}

// Nothing awaits this skip, so failures are logged instead of thrown.
QCoro::Task<> CalyraAudioHandler::skipAfterCompletion()
{
    try {
        co_await skipToNext();
    } catch (const std::exception &e) {
        qWarning("Could not continue after the end of the queue: %s", e.what());
    }
}

QCoro::Task<> CalyraAudioHandler::setShuffleMode(ShuffleMode mode)
{
    QPointer<CalyraAudioHandler> self(this);
    // Any mode other than All turns shuffling off.
    co_await m_player->setShuffleModeEnabled(mode == ShuffleMode::All);
    if (self)
        rebroadcastState();
}

QCoro::Task<> CalyraAudioHandler::setRepeatMode(RepeatMode mode)
{
    QPointer<CalyraAudioHandler> self(this);
    co_await m_player->setLoopMode(loopModeOf(mode));
    // The state is rebroadcast even when the mode was unchanged and the player sent no signal.
    if (self)
        rebroadcastState();
}

void CalyraAudioHandler::broadcastState(const PlaybackEvent &event)
{
    const AudioPlayer &player = *m_player;
    // Starts from the previous state, so fields not set below keep their old values.
    PlaybackState state = m_playbackState;
    state.controls = {
        {MediaAction::SkipToPrevious, QStringLiteral("Previous")},
        player.playing() ? MediaControl{MediaAction::Pause, QStringLiteral("Pause")}
                         : MediaControl{MediaAction::Play, QStringLiteral("Play")},
        {MediaAction::SkipToNext, QStringLiteral("Next")},
        {MediaAction::Stop, QStringLiteral("Stop")},
    };
    state.systemActions = {MediaAction::Seek, MediaAction::SeekForward, MediaAction::SeekBackward};
    // Positions in the controls above: Previous, Play or Pause, and Next.
    state.compactActionIndices = {0, 1, 2};
    state.processingState = player.processingState();
    state.repeatMode = repeatModeOf(player.loopMode());
    state.shuffleMode = player.shuffleModeEnabled() ? ShuffleMode::All : ShuffleMode::None;
    state.playing = player.playing();
    // The position comes from the event while buffered position is read live from the player, so
    // the two may come from different moments.
    state.updatePosition = event.updatePosition;
    state.bufferedPosition = player.bufferedPosition();
    state.speed = player.speed();
    state.queueIndex = event.currentIndex;
    setPlaybackState(std::move(state));
}

void CalyraAudioHandler::rebroadcastState()
{
    // Before the first playback event there is no position or index to send, so nothing is
    // broadcast.
    if (m_lastPlaybackEvent)
        broadcastState(*m_lastPlaybackEvent);
}

void CalyraAudioHandler::showItemAt(int index)
{
    // The item the player's source was built with: after a single track the queue may still
    // hold an older list, whose entry at this index is not what plays.
    const QList<PlayerSource> &sequence = m_player->sequence();
    if (index >= 0 && index < sequence.size() && sequence.at(index).tag) {
        setMediaItem(sequence.at(index).tag);
        return;
    }
    // Only sources without a tag fall back to the queue; an index in neither list leaves the item
    // unchanged.
    if (index >= 0 && index < m_queue.size())
        setMediaItem(m_queue.at(index));
}

void CalyraAudioHandler::setPlaybackState(PlaybackState state)
{
    // Unlike the player's setters, these always emit, even when the value did not change.
    m_playbackState = std::move(state);
    Q_EMIT playbackStateChanged(m_playbackState);
}

void CalyraAudioHandler::setQueue(QList<MediaItem> queue)
{
    m_queue = std::move(queue);
    Q_EMIT queueChanged(m_queue);
}

void CalyraAudioHandler::setMediaItem(std::optional<MediaItem> item)
{
    m_mediaItem = std::move(item);
    Q_EMIT mediaItemChanged();
}

} // namespace calyra
