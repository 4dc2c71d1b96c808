/*
 * Runs a queue of sources over one AudioBackend and turns the engine's per-file signals into the
 * player's state, current index, duration, position and playback events. A load goes through
 * loadItem: it hands a file to the engine and waits on an AudioLoadWaiter in its own frame, which
 * onFileLoaded or onFileEnded settle, and which a newer load settles as Interrupted. Once a file
 * is loaded, refreshNext gives the engine the item the shuffle and loop rules pick next, so it can
 * start without a gap; onFileStarted then makes it current through takeOverNext. When an item ends
 * with nothing prepared, finishCurrentItem loads the next item or marks the queue Completed. The
 * reported position comes from the last seek or load target until the engine restarts playback,
 * and a single-shot timer re-sends it while playing and watched.
 */
#include "core/audio/audio_player.h"

#include "core/audio/audio_errors.h"
#include "core/audio/audio_load_waiter.h"
#include "core/reactive/next_emission.h"
#include "core/utils/clock.h"

#include <QRandomGenerator>

#include <algorithm>
#include <numeric>

namespace calyra {

namespace {

using Outcome = AudioLoadWaiter::Outcome;

// Indices 0..count-1 in order; a count of 3 gives [0, 1, 2].
QList<int> naturalOrder(qsizetype count)
{
    QList<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    return order;
}

// Shuffles every index, then moves `first` to the front. With count 4 and first 2, a shuffle of
// [3, 2, 0, 1] becomes [2, 3, 0, 1].
QList<int> drawShuffleOrder(qsizetype count, int first)
{
    QList<int> order = naturalOrder(count);
    std::shuffle(order.begin(), order.end(), *QRandomGenerator::global());
    order.removeOne(first);
    order.prepend(first);
    return order;
}

} // namespace

AudioPlayer::AudioPlayer(AudioBackend &backend, QObject *parent)
    : QObject(parent)
    , m_backend(backend)
{
    // Single-shot, so each timeout re-arms through updatePositionTimer, which checks playing,
    // fileActive and watched on every tick and stops the ticks when any of them fails.
    m_positionTimer.setSingleShot(true);
    m_positionTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_positionTimer, &QTimer::timeout, this, [this] {
        emitPositionIfChanged();
        updatePositionTimer();
    });

    connect(&m_backend, &AudioBackend::fileStarted, this, &AudioPlayer::onFileStarted);
    connect(&m_backend, &AudioBackend::fileLoaded, this, &AudioPlayer::onFileLoaded);
    connect(&m_backend, &AudioBackend::playbackRestarted, this, &AudioPlayer::onPlaybackRestarted);
    connect(&m_backend, &AudioBackend::fileEnded, this, &AudioPlayer::onFileEnded);
    connect(&m_backend, &AudioBackend::bufferingChanged, this, &AudioPlayer::onBufferingChanged);
    connect(&m_backend, &AudioBackend::durationChanged, this, &AudioPlayer::onDurationChanged);
    // Buffered position and speed changes are forwarded only when the value differs, and without a
    // playback event.
    connect(&m_backend, &AudioBackend::bufferedPositionChanged, this, [this] {
        const Duration buffered = m_backend.bufferedPosition();
        if (buffered == m_bufferedPosition)
            return;
        m_bufferedPosition = buffered;
        Q_EMIT bufferedPositionChanged();
    });
    connect(&m_backend, &AudioBackend::speedChanged, this, [this] {
        const double speed = m_backend.speed();
        if (speed == m_speed)
            return;
        m_speed = speed;
        Q_EMIT speedChanged();
    });

    // Playing is our intent, so the engine starts out agreeing with it.
    m_backend.setPaused(true);
}

AudioPlayer::~AudioPlayer()
{
    // The waiter resumes its coroutine queued, after this object is gone; it finds the player
    // gone and fails without touching it.
    if (m_pendingLoad)
        m_pendingLoad->settle(Outcome::Interrupted);
}

// Wraps the source in a one-entry list at index 0, so it gets the same checks, shuffle draw and
// load path as setSources.
QCoro::Task<> AudioPlayer::setSource(PlayerSource source, Duration initialPosition)
{
    QList<PlayerSource> sources{std::move(source)};
    co_await setSources(std::move(sources), 0, initialPosition);
}

QCoro::Task<> AudioPlayer::setSources(QList<PlayerSource> sources, int initialIndex, Duration initialPosition)
{
    if (sources.isEmpty()) {
        // An empty list still counts as a new load and interrupts the pending one, whose caller
        // then throws AudioLoadInterrupted. The player ends Idle with no index or duration;
        // playing is left as it was.
        ++m_loadGeneration;
        if (m_pendingLoad)
            m_pendingLoad->settle(Outcome::Interrupted);
        m_backend.stop();
        m_sequence.clear();
        m_shuffleOrder.clear();
        forgetFiles();
        setDuration(std::nullopt);
        setCurrentIndex(std::nullopt);
        setProcessingState(ProcessingState::Idle);
        emitPlaybackEvent();
        co_return;
    }
    // Thrown before any state changes, so the previous sequence and current item stay in place.
    if (initialIndex < 0 || initialIndex >= sources.size())
        throw std::out_of_range("initial index outside the source");
    // Drawn even while shuffle is off, so turning shuffle on later follows an order that begins
    // with the item that was loaded.
    m_shuffleOrder = drawShuffleOrder(sources.size(), initialIndex);
    m_sequence = std::move(sources);
    co_await loadItem(initialIndex, initialPosition);
}

QCoro::Task<> AudioPlayer::loadItem(int index, Duration position)
{
    // The coroutine may resume after the player is destroyed; the guard tells it not to touch
    // members then.
    QPointer<AudioPlayer> self(this);
    ++m_loadGeneration;
    // A fresh load clears the missing-output stop, so play() works again for the new file.
    m_awaitingTakeOver = false;
    m_outputFailed = false;
    if (m_pendingLoad)
        m_pendingLoad->settle(Outcome::Interrupted);

    // The waiter lives in this coroutine's frame; m_pendingLoad is a QPointer, so it goes null
    // once this frame ends.
    AudioLoadWaiter waiter;
    m_pendingLoad = &waiter;
    m_currentLoaded = false;
    // The old prepared next file and its index no longer apply once a different file is loaded.
    m_nextFile.reset();
    m_engineNextIndex.reset();
    // Until onPlaybackRestarted clears it, position() reports the requested start instead of the
    // engine's position.
    m_seekTarget = position;
    m_currentFile = m_backend.load(m_sequence.at(index).audio, position);
    // Only fileLoaded or fileEnded for this id may settle this waiter; a file taken over gaplessly
    // never does.
    m_pendingFile = *m_currentFile;
    setDuration(std::nullopt);
    setCurrentIndex(index);
    setProcessingState(ProcessingState::Loading);
    emitPlaybackEvent();

    // The signals emitted above can lead a listener to start another load at once, which settles
    // this waiter before the wait begins; waiting for settled then would never resume.
    if (waiter.outcome() == Outcome::Pending)
        co_await nextEmission(&waiter, &AudioLoadWaiter::settled);
    if (!self)
        throw AudioLoadInterrupted(QStringLiteral("The audio player was destroyed"));
    // Outcomes map to exceptions: Failed to AudioSourceError, NoOutput to AudioOutputUnavailable,
    // and Interrupted to AudioLoadInterrupted below.
    switch (waiter.outcome()) {
    case Outcome::Loaded:
        co_return;
    case Outcome::Failed:
        throw AudioSourceError(waiter.error());
    case Outcome::NoOutput:
        throw AudioOutputUnavailable(waiter.error());
    case Outcome::Pending:
    case Outcome::Interrupted:
        break;
    }
    throw AudioLoadInterrupted(QStringLiteral("Loading interrupted by a newer load"));
}

QCoro::Task<> AudioPlayer::play()
{
    // Nothing can be heard until a new load tries the output again.
    if (m_outputFailed)
        co_return;
    // The engine is unpaused even when already playing; the signals and event are sent only on a
    // change.
    m_backend.setPaused(false);
    if (!m_playing) {
        m_playing = true;
        Q_EMIT playingChanged();
        emitPlaybackEvent();
    }
    co_return;
}

QCoro::Task<> AudioPlayer::pause()
{
    // Pausing needs no loaded file; the engine is paused either way.
    m_backend.setPaused(true);
    if (m_playing) {
        m_playing = false;
        Q_EMIT playingChanged();
        emitPlaybackEvent();
    }
    co_return;
}

QCoro::Task<> AudioPlayer::seek(Duration position)
{
    // finishCurrentItem dropped the current file on completion, so seeking in it reloads the same
    // index at the new position.
    if (m_state == ProcessingState::Completed && m_currentIndex) {
        // The engine has let go of a finished file; seeking in it means opening it again.
        co_await loadItem(*m_currentIndex, position);
        co_return;
    }
    // With no file (idle, failed or stopped for lack of output) the seek is ignored.
    if (!m_currentFile)
        co_return;
    m_backend.seek(position);
    // The target is reported as the position until the engine signals that playback restarted.
    m_seekTarget = position;
    emitPlaybackEvent();
}

QCoro::Task<> AudioPlayer::seekToIndex(int index, Duration position)
{
    // An index outside the sequence is ignored rather than thrown.
    if (index < 0 || index >= m_sequence.size())
        co_return;
    // Comparing with an empty m_currentIndex is false. Only a loaded file that is Ready or
    // Buffering gets a plain seek; while loading, idle or completed the item is loaded again.
    if (index == m_currentIndex && fileActive()) {
        co_await seek(position);
        co_return;
    }
    co_await loadItem(index, position);
}

QCoro::Task<> AudioPlayer::seekToNext()
{
    // With loop one, nextIndex is the current item, so this seeks the active item back to its
    // start.
    if (const auto next = nextIndex())
        co_await seekToIndex(*next);
}

QCoro::Task<> AudioPlayer::seekToPrevious()
{
    if (const auto previous = previousIndex())
        co_await seekToIndex(*previous);
}

QCoro::Task<> AudioPlayer::setShuffleModeEnabled(bool enabled)
{
    if (enabled != m_shuffle) {
        m_shuffle = enabled;
        Q_EMIT shuffleModeEnabledChanged();
        // The engine's prepared next file is brought in line with the new order or loop rule.
        refreshNext();
    }
    co_return;
}

QCoro::Task<> AudioPlayer::setLoopMode(LoopMode mode)
{
    if (mode != m_loopMode) {
        m_loopMode = mode;
        Q_EMIT loopModeChanged();
        refreshNext();
    }
    co_return;
}

QCoro::Task<> AudioPlayer::setSpeed(double speed)
{
    // The engine is told even for an unchanged value; speedChanged from the engine compares
    // against m_speed, so the new value is announced once.
    m_backend.setSpeed(speed);
    if (speed != m_speed) {
        m_speed = speed;
        Q_EMIT speedChanged();
        emitPlaybackEvent();
    }
    co_return;
}

QList<int> AudioPlayer::effectiveIndices() const
{
    return m_shuffle ? m_shuffleOrder : naturalOrder(m_sequence.size());
}

// Example with order [2, 0, 3, 1]: current 3 sits at position 2, so next is 1. Current 1 sits
// last, so with loop all the result wraps to order[0], which is 2, and with loop off there is
// none.
std::optional<int> AudioPlayer::nextIndex() const
{
    if (m_sequence.isEmpty() || !m_currentIndex)
        return std::nullopt;
    if (m_loopMode == LoopMode::One)
        return m_currentIndex;
    const QList<int> order = effectiveIndices();
    const auto n = order.size();
    const auto at = order.indexOf(*m_currentIndex);
    // An index missing from the order gives no neighbour.
    if (at < 0)
        return std::nullopt;
    if (at + 1 < n)
        return order.at(at + 1);
    if (m_loopMode == LoopMode::All)
        return order.at((at + 1) % n);
    return std::nullopt;
}

// Mirrors nextIndex: from the first position, loop all returns the last entry of the order and
// loop off returns none.
std::optional<int> AudioPlayer::previousIndex() const
{
    if (m_sequence.isEmpty() || !m_currentIndex)
        return std::nullopt;
    if (m_loopMode == LoopMode::One)
        return m_currentIndex;
    const QList<int> order = effectiveIndices();
    const auto n = order.size();
    const auto at = order.indexOf(*m_currentIndex);
    if (at < 0)
        return std::nullopt;
    if (at > 0)
        return order.at(at - 1);
    if (m_loopMode == LoopMode::All)
        return order.at(n - 1);
    return std::nullopt;
}

AudioPlayer::Duration AudioPlayer::position() const
{
    // A pending seek or load target wins, then the end of a completed item (0 if its duration is
    // unknown), then 0 before the file has loaded, and only then the engine's own position.
    if (m_seekTarget)
        return *m_seekTarget;
    if (m_state == ProcessingState::Completed)
        return m_duration.value_or(Duration::zero());
    if (!m_currentLoaded)
        return Duration::zero();
    return m_backend.position().value_or(Duration::zero());
}

AudioPlayer::Duration AudioPlayer::positionInterval(std::optional<Duration> duration)
{
    // Examples: 180000 ms / 800 is 225, capped to 200; 80000 ms gives 100; 8000 ms gives 10,
    // raised to 16; no duration gives 200.
    const Duration bound{200};
    if (!duration)
        return bound;
    return std::clamp(*duration / 800, Duration{16}, bound);
}

void AudioPlayer::onFileStarted(AudioBackend::FileId id)
{
    // Only the start of the prepared next file matters here; a file from loadItem is tracked
    // through fileLoaded.
    if (m_nextFile && id == *m_nextFile)
        takeOverNext();
}

// The prepared file becomes current without a load or waiter; its index is the one recorded by
// refreshNext. It counts as not loaded until its own fileLoaded sets duration and state and
// prepares the file after it.
void AudioPlayer::takeOverNext()
{
    m_awaitingTakeOver = false;
    m_currentFile = m_nextFile;
    m_currentLoaded = false;
    m_nextFile.reset();
    const auto index = m_engineNextIndex;
    m_engineNextIndex.reset();
    m_seekTarget.reset();
    setDuration(std::nullopt);
    setCurrentIndex(index);
    // Ready or Buffering is kept through a gapless change, so the state only moves to Loading from
    // Idle or Completed.
    if (m_state == ProcessingState::Idle || m_state == ProcessingState::Completed)
        setProcessingState(ProcessingState::Loading);
    emitPlaybackEvent();
}

void AudioPlayer::onFileLoaded(AudioBackend::FileId id)
{
    // Ignores stale ids and repeated fileLoaded for a file already marked loaded.
    if (!m_currentFile || id != *m_currentFile || m_currentLoaded)
        return;
    m_currentLoaded = true;
    setDuration(m_backend.duration());
    setProcessingState(playingState());
    // Runs after the state becomes Ready or Buffering, because refreshNext does nothing until
    // fileActive holds.
    refreshNext();
    if (m_pendingLoad && m_pendingFile == id)
        m_pendingLoad->settle(Outcome::Loaded);
    emitPlaybackEvent();
}

void AudioPlayer::onPlaybackRestarted()
{
    // Before the file has loaded, the start-position target from loadItem stays in place.
    if (!m_currentLoaded)
        return;
    m_seekTarget.reset();
    if (fileActive())
        setProcessingState(playingState());
    emitPlaybackEvent();
}

void AudioPlayer::onFileEnded(AudioBackend::FileId id, AudioEndReason reason, const QString &error)
{
    if (m_nextFile && id == *m_nextFile) {
        // The prepared next file is gone; the end of the current one falls back to loading it.
        m_nextFile.reset();
        m_engineNextIndex.reset();
        // The current file already finished while waiting for this one, so the queue advances by a
        // regular load instead.
        if (m_awaitingTakeOver)
            finishCurrentItem();
        return;
    }
    // Superseded ends, and ends of files that are neither current nor prepared, are ignored.
    if (!m_currentFile || id != *m_currentFile || reason == AudioEndReason::Superseded)
        return;
    if (reason == AudioEndReason::NoOutput) {
        stopForMissingOutput(id, error);
        return;
    }

    if (!m_currentLoaded) {
        // onFileLoaded marks it loaded and may prepare a next file; the code below then treats it
        // as finished normally.
        if (reason == AudioEndReason::Finished) {
            // An empty file: loaded and over at once.
            onFileLoaded(id);
        } else {
            m_currentFile.reset();
            m_seekTarget.reset();
            setProcessingState(ProcessingState::Idle);
            // With no open load for this file, the failure goes to errorOccurred listeners
            // instead.
            if (AudioLoadWaiter *load = openLoadFor(id))
                load->settle(Outcome::Failed, error);
            else
                Q_EMIT errorOccurred(error);
            emitPlaybackEvent();
            return;
        }
    }

    // A loaded file failing mid-play leaves the player Idle with the index kept; playing is not
    // cleared.
    if (reason == AudioEndReason::Failed) {
        m_currentFile.reset();
        m_seekTarget.reset();
        setProcessingState(ProcessingState::Idle);
        Q_EMIT errorOccurred(error);
        emitPlaybackEvent();
        return;
    }
    if (m_nextFile) {
        m_awaitingTakeOver = true; // the engine starts it without a gap; fileStarted follows
        return;
    }
    finishCurrentItem();
}

// A waiter already settled returns null, so a later failure of the same file reaches errorOccurred
// instead.
AudioLoadWaiter *AudioPlayer::openLoadFor(AudioBackend::FileId id) const
{
    if (!m_pendingLoad || m_pendingFile != id || m_pendingLoad->outcome() != Outcome::Pending)
        return nullptr;
    return m_pendingLoad.data();
}

void AudioPlayer::stopForMissingOutput(AudioBackend::FileId id, const QString &error)
{
    // Keeps play() inert until the next loadItem clears this flag.
    m_outputFailed = true;
    forgetFiles();
    m_backend.setPaused(true);
    setProcessingState(ProcessingState::Idle);
    if (m_playing) {
        m_playing = false;
        Q_EMIT playingChanged();
    }
    if (AudioLoadWaiter *load = openLoadFor(id))
        load->settle(Outcome::NoOutput, error);
    else
        Q_EMIT errorOccurred(error);
    emitPlaybackEvent();
}

// The sequence, current index and duration are left as they are.
void AudioPlayer::forgetFiles()
{
    m_currentFile.reset();
    m_currentLoaded = false;
    m_nextFile.reset();
    m_engineNextIndex.reset();
    m_awaitingTakeOver = false;
    m_seekTarget.reset();
}

void AudioPlayer::finishCurrentItem()
{
    m_awaitingTakeOver = false;
    // With loop one, nextIndex is the current index, so the finished item is loaded again from the
    // start.
    if (const auto next = nextIndex()) {
        // Not awaited: advanceTo reports its own failures through errorOccurred.
        auto advance = advanceTo(*next);
        Q_UNUSED(advance);
        return;
    }
    // Dropping the file makes a later seek reload the item; position() now reports the duration.
    m_currentFile.reset();
    m_seekTarget.reset();
    setProcessingState(ProcessingState::Completed);
    emitPlaybackEvent();
}

// Nothing awaits this load, so source errors become errorOccurred and interruptions are dropped
// silently.
QCoro::Task<> AudioPlayer::advanceTo(int index)
{
    QPointer<AudioPlayer> self(this);
    QString failure;
    try {
        co_await loadItem(index, Duration::zero());
    } catch (const AudioSourceError &e) {
        failure = QString::fromStdString(e.what());
    } catch (const AudioLoadInterrupted &) {
    }
    // The player may be gone by the time the load ends, hence the guard.
    if (self && !failure.isEmpty())
        Q_EMIT self->errorOccurred(failure);
}

void AudioPlayer::onBufferingChanged()
{
    // Buffering only matters for a loaded file already playing; a loading or completed state is
    // left alone.
    if (!fileActive())
        return;
    const ProcessingState before = m_state;
    setProcessingState(playingState());
    if (m_state != before)
        emitPlaybackEvent();
}

void AudioPlayer::onDurationChanged()
{
    // Before fileLoaded the duration stays unknown, as loadItem left it.
    if (m_currentLoaded)
        setDuration(m_backend.duration());
}

void AudioPlayer::refreshNext()
{
    if (!fileActive())
        return;
    const std::optional<int> wanted = nextIndex();
    const bool engineHasNext = m_nextFile.has_value();
    // Nothing to do when the engine already holds the wanted item, or holds none and none is
    // wanted. Otherwise, for example when loop changes to off at the last item, setNext is called
    // with no source to clear it.
    if (engineHasNext ? wanted == m_engineNextIndex : !wanted)
        return;
    std::optional<AudioSource> source;
    if (wanted)
        source = m_sequence.at(*wanted).audio;
    m_nextFile = m_backend.setNext(source);
    // The index is recorded only when the engine accepted a file, so onFileStarted never maps an
    // index to a file that does not exist.
    m_engineNextIndex = m_nextFile ? wanted : std::nullopt;
}

void AudioPlayer::setProcessingState(ProcessingState state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT processingStateChanged();
}

void AudioPlayer::setCurrentIndex(std::optional<int> index)
{
    if (index == m_currentIndex)
        return;
    m_currentIndex = index;
    Q_EMIT currentIndexChanged();
}

void AudioPlayer::setDuration(std::optional<Duration> duration)
{
    if (duration == m_duration)
        return;
    m_duration = duration;
    Q_EMIT durationChanged();
}

ProcessingState AudioPlayer::playingState() const
{
    return m_backend.isBuffering() ? ProcessingState::Buffering : ProcessingState::Ready;
}

// Loading, Idle and Completed never count as active, even when a file id is held.
bool AudioPlayer::fileActive() const
{
    return m_currentFile && m_currentLoaded
        && (m_state == ProcessingState::Ready || m_state == ProcessingState::Buffering);
}

void AudioPlayer::emitPlaybackEvent()
{
    // Stored so later readers of playbackEvent() see the same snapshot the listeners got.
    m_lastEvent = PlaybackEvent{m_state, position(), m_bufferedPosition, m_duration, m_currentIndex};
    Q_EMIT playbackEventOccurred(m_lastEvent);
    emitPositionIfChanged();
    updatePositionTimer();
}

void AudioPlayer::emitPositionIfChanged()
{
    // The first call always emits, since nothing has been emitted yet.
    const qint64 now = positionMs();
    if (m_lastEmittedPosition == now)
        return;
    m_lastEmittedPosition = now;
    Q_EMIT positionChanged();
}

void AudioPlayer::setPositionWatched(bool watched)
{
    if (watched == m_positionWatched)
        return;
    m_positionWatched = watched;
    // Coming back into view, the position is sent at once rather than on the next tick.
    if (watched)
        emitPositionIfChanged();
    updatePositionTimer();
}

void AudioPlayer::updatePositionTimer()
{
    if (!m_playing || !fileActive() || !m_positionWatched) {
        m_positionTimer.stop();
        return;
    }
    // Started only when idle, so frequent events do not keep pushing the next tick back; the
    // period uses the duration known at start.
    if (!m_positionTimer.isActive())
        m_positionTimer.start(Clock::realMs(positionInterval(m_duration)));
}

} // namespace calyra
