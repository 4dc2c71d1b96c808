/*
 * Plays audio through an mpv engine that is made on a worker thread after an optional hold-off, or
 * at once when availability is asked. A caller loads one source and may queue one next file, so
 * mpv's playlist holds at most [current, next]. Each file gets a FileId: mpv's entry id, or a
 * synthetic one while the engine is being made or when a load fails. mpv's events reach drain on
 * this object's thread, which turns them into the AudioBackend signals. A failed stream is probed
 * and may resume at its position after a redirect or renewed credentials, unless a newer load or
 * stop came first.
 */
#include "core/audio/mpv_backend.h"

#include "core/audio/mpv_playlist.h"
#include "core/audio/stream_probe.h"

#include <mpv/client.h>

#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent>

#include <cmath>

namespace calyra {

namespace {

Q_LOGGING_CATEGORY(lcMpv, "calyra.audio.mpv", QtWarningMsg)

using namespace std::chrono_literals;

// Reply ids given to mpv_observe_property; handleProperty switches on them, so each id stands for
// exactly one property.
enum Property : quint64 {
    PauseProperty = 1,
    PausedForCacheProperty,
    SeekingProperty,
    TimePosProperty,
    DurationProperty,
    CacheTimeProperty,
    SpeedProperty,
};

// A file that stops further than this before its end was cut off, not finished: the last position
// seen lags the real one by the output buffer and the event delivery.
constexpr auto shortEndTolerance = 2s;
constexpr int maxReopens = 2;
// Ids of files mpv never received; far above any playlist entry id mpv hands out.
constexpr AudioBackend::FileId firstSyntheticId = AudioBackend::FileId(1) << 62;

// Rounds seconds to whole milliseconds, so 12.3456 s gives 12346 ms. A negative value gives zero,
// and NaN or infinity gives nothing.
std::optional<AudioBackend::Duration> toDuration(const mpv_event_property &value)
{
    if (value.format != MPV_FORMAT_DOUBLE)
        return std::nullopt;
    const double seconds = *static_cast<double *>(value.data);
    if (!std::isfinite(seconds))
        return std::nullopt;
    return AudioBackend::Duration(std::llround(std::max(0.0, seconds) * 1000.0));
}

} // namespace

MpvBackend::MpvBackend(MpvBackendOptions options, QObject *parent)
    : AudioBackend(parent)
    , m_options(std::move(options))
{
    // Lets startEngine count the hold-off from construction, not from the first load.
    m_age.start();
    m_holdOff.setSingleShot(true);
    connect(&m_holdOff, &QTimer::timeout, this, &MpvBackend::launchEngine);
}

// Blocks until the engine is settled. An engine that is held off or not started is made on this
// thread, and one being made on the worker is waited for. adoptEngine then sets Ready or Failed.
bool MpvBackend::isAvailable()
{
    // Held off or not started: made here and now.
    if (m_engineState == EngineState::NotStarted || m_holdOff.isActive()) {
        m_holdOff.stop();
        m_engineState = EngineState::Starting;
        adoptEngine(createLockedDownMpv(m_options));
    } else if (m_engineState == EngineState::Starting) {
        m_engineFuture.waitForFinished();
        adoptEngine(m_engineFuture.result());
    }
    return m_engineState == EngineState::Ready;
}

void MpvBackend::startEngine()
{
    if (m_engineState != EngineState::NotStarted)
        return;
    m_engineState = EngineState::Starting;
    // With a 500 ms hold-off and an object 200 ms old, the timer waits 300 ms; an object older
    // than the hold-off launches at once.
    const qint64 wait = m_options.engineHoldOff.count() - m_age.elapsed();
    if (wait > 0)
        m_holdOff.start(int(wait));
    else
        launchEngine();
}

void MpvBackend::launchEngine()
{
    if (m_engineState != EngineState::Starting)
        return;
    // The options are copied into the task, so the worker reads no member of this object.
    m_engineFuture = QtConcurrent::run([options = m_options] { return createLockedDownMpv(options); });
    auto *watcher = new QFutureWatcher<mpv_handle *>(this);
    // Runs on this object's thread. adoptEngine ignores it when isAvailable has already adopted
    // the same result.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        adoptEngine(m_engineFuture.result());
    });
    watcher->setFuture(m_engineFuture);
}

void MpvBackend::adoptEngine(mpv_handle *handle)
{
    if (m_engineState != EngineState::Starting)
        return; // already adopted by a caller that waited for it
    // A null handle, or one whose guard mpv refused, leaves the engine Failed; neither startEngine
    // nor isAvailable tries again from there.
    m_engineState = handle && setUpEngine(handle) ? EngineState::Ready : EngineState::Failed;
    // Only an entry loaded while the engine was being made still has mpv id 0.
    if (!m_current || m_current->mpvId != 0)
        return;
    // Hand over what was asked while the engine was being made.
    const Duration start = m_pendingStart.value_or(Duration::zero());
    m_pendingStart.reset();
    // With a failed engine m_handle is null, and the waiting entry fails with the not-available
    // message.
    const qint64 mpvId = m_handle ? mpvLoadFile(m_handle, m_current->source, "replace", start) : 0;
    if (mpvId <= 0) {
        m_next.reset();
        finishCurrent(AudioEndReason::Failed,
                      m_handle ? QStringLiteral("The audio engine refused the file")
                               : QStringLiteral("The audio engine is not available"));
        return;
    }
    m_current->mpvId = mpvId;
    // A queued next file that mpv refuses is dropped, and its id never reports fileStarted.
    if (m_next && !appendNext(*m_next))
        m_next.reset();
}

bool MpvBackend::setUpEngine(mpv_handle *handle)
{
    // The guard opens its own client on this handle, and it must be gone before
    // mpv_terminate_destroy; both this failure branch and the destructor keep that order.
    m_handle = handle;
    // No option limits the schemes mpv opens: without the guard nothing is played.
    m_guard = std::make_unique<MpvAddressGuard>(m_handle, m_options.allowLocalFiles);
    if (!m_guard->isActive()) {
        qCWarning(lcMpv) << "mpv refused the address guard";
        m_guard.reset();
        mpv_terminate_destroy(std::exchange(m_handle, nullptr));
        return false;
    }
    mpv_request_log_messages(m_handle, "warn");
    mpv_observe_property(m_handle, PauseProperty, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(m_handle, PausedForCacheProperty, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv_observe_property(m_handle, SeekingProperty, "seeking", MPV_FORMAT_FLAG);
    mpv_observe_property(m_handle, TimePosProperty, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(m_handle, DurationProperty, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(m_handle, CacheTimeProperty, "demuxer-cache-time", MPV_FORMAT_DOUBLE);
    mpv_observe_property(m_handle, SpeedProperty, "speed", MPV_FORMAT_DOUBLE);
    // What was asked before the engine existed.
    int paused = m_paused ? 1 : 0;
    mpv_set_property(m_handle, "pause", MPV_FORMAT_FLAG, &paused);
    double speed = m_speed;
    mpv_set_property(m_handle, "speed", MPV_FORMAT_DOUBLE, &speed);
    // From here on mpv may call onWakeup on its own threads, and everything drain needs is already
    // set.
    mpv_set_wakeup_callback(m_handle, &MpvBackend::onWakeup, this);
    return true;
}

MpvBackend::~MpvBackend()
{
    // A launched engine that is still being made would otherwise be left behind, so it is waited
    // for and destroyed. A held-off engine was never launched.
    if (m_engineState == EngineState::Starting && !m_holdOff.isActive()) {
        m_engineFuture.waitForFinished();
        if (mpv_handle *orphan = m_engineFuture.result())
            mpv_terminate_destroy(orphan);
    }
    if (!m_handle)
        return;
    // Once this returns no wakeup callback runs any more; the queued drain dies with this object.
    mpv_set_wakeup_callback(m_handle, nullptr, nullptr);
    // mpv_terminate_destroy waits for every other client handle to go.
    m_guard.reset();
    mpv_terminate_destroy(m_handle);
}

// Runs on mpv's threads, which must not call into mpv: one drain is posted to our thread.
void MpvBackend::onWakeup(void *context)
{
    // The exchange lets only the first wakeup since the last drain post a call; the later ones are
    // covered by that drain.
    auto *self = static_cast<MpvBackend *>(context);
    if (!self->m_drainQueued.exchange(true))
        QMetaObject::invokeMethod(self, &MpvBackend::drain, Qt::QueuedConnection);
}

void MpvBackend::drain()
{
    // Cleared before reading, so a wakeup that arrives during the loop posts another drain and is
    // not lost.
    m_drainQueued.store(false);
    // A slot connected to our signals may spin a nested event loop: the loop already running
    // reads the new events.
    if (m_draining)
        return;
    m_draining = true;
    // A slot may delete this object while an event is handled; the guarded pointer notices this,
    // and no member is touched after.
    const QPointer<MpvBackend> self(this);
    while (true) {
        // A zero timeout polls, so the loop empties mpv's queue and stops at MPV_EVENT_NONE.
        const mpv_event *event = mpv_wait_event(m_handle, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
        if (!self)
            return;
    }
    m_draining = false;
}

void MpvBackend::handleEvent(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_START_FILE:
        handleStartFile(static_cast<const mpv_event_start_file *>(event.data)->playlist_entry_id);
        break;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<const mpv_event_end_file *>(event.data);
        handleEndFile(end->playlist_entry_id, end->reason, end->error);
        break;
    }
    case MPV_EVENT_FILE_LOADED:
        // file-loaded of an entry that is no longer current is ignored.
        if (isActive()) {
            m_activeLoaded = true;
            // A seek asked for before the file was open is sent now that mpv accepts it.
            if (m_pendingSeek) {
                const Duration target = *std::exchange(m_pendingSeek, std::nullopt);
                seek(target);
            }
            // fileLoaded fires once per entry. A re-open keeps the entry and its loaded flag, so
            // it does not fire again.
            if (!m_current->loaded) {
                m_current->loaded = true;
                Q_EMIT fileLoaded(m_current->id);
            }
        }
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        if (isActive()) {
            // Playback restart ends both the opening of a file and a seek, so buffering can clear.
            m_opening = false;
            m_seekRequested = false;
            updateBuffering();
            Q_EMIT playbackRestarted();
        }
        break;
    case MPV_EVENT_PROPERTY_CHANGE:
        handleProperty(event.reply_userdata, *static_cast<const mpv_event_property *>(event.data));
        break;
    case MPV_EVENT_LOG_MESSAGE: {
        const auto *message = static_cast<const mpv_event_log_message *>(event.data);
        const QString text = QStringLiteral("[%1] %2").arg(QString::fromUtf8(message->prefix),
                                                           QString::fromUtf8(message->text).trimmed());
        if (message->log_level <= MPV_LOG_LEVEL_ERROR)
            qCWarning(lcMpv).noquote() << text;
        else
            qCInfo(lcMpv).noquote() << text;
        break;
    }
    default:
        break;
    }
}

void MpvBackend::handleStartFile(qint64 mpvId)
{
    // isActive compares this marker with the current entry's mpv id.
    m_mpvActive = mpvId;
    m_activeLoaded = false;
    if (m_current && m_current->mpvId == mpvId) {
        // The started flag keeps a re-opened entry from reporting fileStarted twice.
        if (!m_current->started) {
            m_current->started = true;
            Q_EMIT fileStarted(m_current->id);
        }
        return;
    }
    if (!m_next || m_next->mpvId != mpvId)
        return;
    // The next file takes over at the end of the current one; the finished entry leaves the
    // playlist so that it holds [current, next] again.
    m_current = std::exchange(m_next, std::nullopt);
    m_current->started = true;
    const FileId id = m_current->id;
    mpvRemoveEntries(m_handle, [mpvId](qint64 entry) { return entry != mpvId; });
    m_opening = true;
    // Position, duration and buffer of the finished file must not carry over to the new one.
    resetFileState();
    updateBuffering();
    Q_EMIT fileStarted(id);
}

void MpvBackend::handleEndFile(qint64 mpvId, int reason, int error)
{
    // The ended file may be one mpv was on that is no longer current, so the active marker is
    // cleared before that check.
    if (m_mpvActive == mpvId) {
        m_mpvActive = 0;
        m_activeLoaded = false;
    }
    if (!m_current || m_current->mpvId != mpvId)
        return; // a superseded file: already reported
    switch (reason) {
    case MPV_END_FILE_REASON_EOF:
        // End of file counts as finished only near the duration. A stream that ends early is
        // opened again at its last position.
        if (!endedShort()) {
            finishCurrent(AudioEndReason::Finished);
        } else if (m_current->reopenCount < maxReopens) {
            reopenCutStream();
        } else {
            qCWarning(lcMpv) << "stream still cut short after" << maxReopens << "re-opens";
            // Built before anything is dropped, while position and duration still describe the cut
            // stream.
            const QString text = QStringLiteral("The stream ended at %1 s of %2 s")
                                     .arg(m_position.value_or(Duration::zero()).count() / 1000.0, 0, 'f', 1)
                                     .arg(m_duration->count() / 1000.0, 0, 'f', 1);
            dropAll();
            finishCurrent(AudioEndReason::Failed, text);
        }
        break;
    case MPV_END_FILE_REASON_ERROR: {
        if (error == MPV_ERROR_AO_INIT_FAILED) {
            // mpv has deselected the audio and would go on to the next entry, which fails the
            // same way. The stream is fine, so the server is not asked about it.
            qCWarning(lcMpv) << "no audio output could be opened";
            const FileId id = m_current->id;
            dropAll();
            Q_EMIT fileEnded(id, AudioEndReason::NoOutput, QString::fromLatin1(noAudioOutputMessage));
            break;
        }
        // Entry, next and position are copied before dropAll clears them, so fail can resume the
        // same file at the same place.
        Entry entry = *m_current;
        std::optional<Entry> next = m_next;
        const Duration at = m_position.value_or(Duration::zero());
        dropAll();
        fail(std::move(entry), std::move(next), at, error);
        break;
    }
    case MPV_END_FILE_REASON_REDIRECT:
        // The answer was a playlist; mpv would go on to play its entries.
        dropAll();
        finishCurrent(AudioEndReason::Failed, QStringLiteral("The stream is a playlist, not an audio file"));
        break;
    default:
        // Other reasons, such as a stop or quit inside mpv, report the current file as superseded.
        finishCurrent(AudioEndReason::Superseded);
        break;
    }
}

void MpvBackend::handleProperty(quint64 property, const mpv_event_property &value)
{
    // False unless the value is an mpv flag; an unavailable property arrives in another format and
    // reads as false.
    const bool flag = value.format == MPV_FORMAT_FLAG && *static_cast<int *>(value.data) != 0;
    switch (property) {
    case PauseProperty:
        // The format check keeps an unavailable pause property from clearing m_paused.
        if (value.format == MPV_FORMAT_FLAG && flag != m_paused) {
            m_paused = flag;
            Q_EMIT pausedChanged();
        }
        return;
    case SpeedProperty:
        if (value.format == MPV_FORMAT_DOUBLE) {
            const double speed = *static_cast<double *>(value.data);
            // Equal values emit nothing, so the echo of setSpeed's own change stays silent.
            if (speed != m_speed) {
                m_speed = speed;
                Q_EMIT speedChanged();
            }
        }
        return;
    default:
        break;
    }
    // The rest describe the file mpv is on; they carry no id. Values of a file we no longer
    // want, or of the previous file before the new one is loaded, are not ours.
    if (!isActive())
        return;
    switch (property) {
    case PausedForCacheProperty:
        m_pausedForCache = flag;
        updateBuffering();
        return;
    case SeekingProperty:
        m_seeking = flag;
        updateBuffering();
        return;
    default:
        break;
    }
    if (!m_activeLoaded)
        return;
    switch (property) {
    case TimePosProperty:
        // Until the seek is done mpv may still report where playback was before it.
        if (m_seekRequested || m_pendingSeek)
            return;
        // An unusable value keeps the last position instead of clearing it.
        if (const auto position = toDuration(value))
            setPosition(position);
        return;
    case DurationProperty:
        if (const auto duration = toDuration(value))
            setDuration(duration);
        return;
    case CacheTimeProperty:
        // Unlike position and duration, an unavailable cache time sets the buffered amount to
        // zero.
        setBuffered(toDuration(value).value_or(Duration::zero()));
        return;
    default:
        return;
    }
}

AudioBackend::FileId MpvBackend::load(const AudioSource &given, Duration start)
{
    const AudioSource source = withCurrentCredentials(given);
    // Every load and stop bumps this count. A probe or renewal begun for an earlier file then sees
    // the change and does not resume.
    ++m_loadCount;
    // Starts the hold-off or the launch only once; later calls return at once.
    startEngine();
    std::optional<Entry> previous = std::exchange(m_current, std::nullopt);
    m_next.reset();
    m_pendingSeek.reset();
    m_pendingStart.reset();
    // Refusals recorded for appended entries belong to the playlist being replaced.
    m_refused.clear();
    if (m_guard)
        m_guard->allowOpening();
    const bool waiting = m_engineState == EngineState::Starting;
    // While the engine is being made m_handle is still null, so nothing reaches mpv here.
    const qint64 mpvId = m_handle ? mpvLoadFile(m_handle, source, "replace", start) : 0;
    FileId id = 0;
    if (waiting) {
        // Goes to mpv once the engine exists; the caller holds an id of our own meanwhile.
        id = firstSyntheticId + ++m_lastSyntheticId;
        m_current = Entry{id, 0, source};
        m_pendingStart = start;
        m_opening = true;
        resetFileState();
        updateBuffering();
    } else if (mpvId > 0) {
        id = FileId(mpvId);
        m_current = Entry{id, mpvId, source};
        m_opening = true;
        resetFileState();
        updateBuffering();
    } else {
        dropAll();
        // Failed is emitted later from the event loop, after the caller holds the id it must
        // match.
        id = failLater(m_handle ? QStringLiteral("The audio engine refused the file")
                                : QStringLiteral("The audio engine is not available"));
    }
    // The old file is reported after the new one is current, so a slot that reads state sees the
    // new load.
    if (previous)
        Q_EMIT fileEnded(previous->id, AudioEndReason::Superseded, QString());
    return id;
}

std::optional<AudioBackend::FileId> MpvBackend::setNext(const std::optional<AudioSource> &given)
{
    // Credentials are applied as in load, so equal headers stay equal for the prefetch check in
    // appendNext.
    std::optional<AudioSource> source;
    if (given)
        source = withCurrentCredentials(*given);
    if (!m_current)
        return std::nullopt;
    // Before the engine exists the next file is only remembered, and adoptEngine appends it.
    if (m_engineState == EngineState::Starting) {
        m_next.reset();
        if (!source)
            return std::nullopt;
        m_next = Entry{firstSyntheticId + ++m_lastSyntheticId, 0, *source};
        return m_next->id;
    }
    if (!m_handle)
        return std::nullopt;
    // The old next entry leaves mpv's playlist first, so only one file ever follows the current
    // one.
    if (m_next) {
        mpvRemoveEntries(m_handle, [next = m_next->mpvId](qint64 entry) { return entry == next; });
        m_next.reset();
    }
    if (!source)
        return std::nullopt;
    Entry next{0, 0, *source};
    if (!appendNext(next))
        return std::nullopt;
    // The FileId of a file mpv received is its playlist entry id.
    next.id = FileId(next.mpvId);
    m_next = next;
    return next.id;
}

bool MpvBackend::appendNext(Entry &entry)
{
    // Opened early, the next file would be sent the current file's headers: the token could go to
    // another host, or a file that needs it be refused. Across a change of headers mpv opens the
    // next file only when it gets there, with its own, after a short gap.
    const bool sameHeaders = m_current && m_current->source.headers == entry.source.headers;
    // A failure to switch prefetch matters only when prefetch had to go off. With equal headers
    // the file is appended anyway.
    if (!mpvSetPrefetch(m_handle, sameHeaders) && !sameHeaders)
        return false;
    // mpv opens the next file ahead of time without running the on_load hook, so the address is
    // checked here already.
    const bool allowed = isAllowedStreamAddress(entry.source.url, m_options.allowLocalFiles);
    AudioSource guarded = entry.source;
    if (!allowed)
        guarded.url = QString::fromLatin1(refusedStreamAddress);
    const qint64 mpvId = mpvLoadFile(m_handle, guarded, "append", Duration::zero());
    if (mpvId <= 0)
        return false;
    // The substituted address will fail. m_refused lets fail report that failure as a refused
    // scheme, not as a stream error.
    if (!allowed)
        m_refused.insert(mpvId);
    entry.mpvId = mpvId;
    return true;
}

void MpvBackend::stop()
{
    // Like load, this invalidates any pending resumption.
    ++m_loadCount;
    std::optional<Entry> previous = std::exchange(m_current, std::nullopt);
    m_pendingStart.reset();
    dropAll();
    if (previous)
        Q_EMIT fileEnded(previous->id, AudioEndReason::Superseded, QString());
}

void MpvBackend::setPaused(bool paused)
{
    if (m_handle) {
        int flag = paused ? 1 : 0;
        mpv_set_property(m_handle, "pause", MPV_FORMAT_FLAG, &flag);
    }
    // The local value changes at once; mpv's pause event that follows is equal and emits nothing.
    if (paused != m_paused) {
        m_paused = paused;
        Q_EMIT pausedChanged();
    }
}

void MpvBackend::seek(Duration position)
{
    if (!m_current)
        return;
    // A negative target becomes the start.
    position = std::max(position, Duration::zero());
    if (!m_handle || !m_activeLoaded) {
        // mpv refuses to seek before the file is open; done at file-loaded.
        m_pendingSeek = position;
    } else {
        // Milliseconds become seconds with three decimals, so 83250 ms is sent as 83.250.
        const QByteArray seconds = QByteArray::number(static_cast<double>(position.count()) / 1000.0, 'f', 3);
        const char *command[] = {"seek", seconds.constData(), "absolute", nullptr};
        // The reply is not awaited. m_seekRequested holds back mpv's stale time-pos until playback
        // restarts.
        mpv_command_async(m_handle, 0, command);
        m_seekRequested = true;
    }
    // The target shows as the position at once, both for a sent seek and a pending one.
    setPosition(position);
}

void MpvBackend::setSpeed(double speed)
{
    if (m_handle)
        mpv_set_property(m_handle, "speed", MPV_FORMAT_DOUBLE, &speed);
    if (speed != m_speed) {
        m_speed = speed;
        Q_EMIT speedChanged();
    }
}

void MpvBackend::dropAll()
{
    // mpv's stop empties its playlist. The end-file events it causes come after m_current is
    // cleared, so they are ignored.
    if (m_handle) {
        const char *command[] = {"stop", nullptr};
        mpv_command(m_handle, command);
    }
    m_current.reset();
    m_next.reset();
    m_pendingSeek.reset();
    m_opening = false;
    resetFileState();
    updateBuffering();
}

void MpvBackend::reopenCutStream()
{
    Entry &entry = *m_current;
    // Counted on the entry, which outlives the re-open, so the limit holds across repeated cuts.
    ++entry.reopenCount;
    const Duration resumeAt = m_position.value_or(Duration::zero());
    qCWarning(lcMpv) << "stream cut short at" << resumeAt.count() << "ms of" << m_duration->count()
                     << "ms; opening it again there";
    // Position and duration are not reset, so the next endedShort check still has them.
    const qint64 mpvId = mpvLoadFile(m_handle, entry.source, "replace", resumeAt);
    if (mpvId <= 0) {
        dropAll();
        finishCurrent(AudioEndReason::Failed, QStringLiteral("The stream was cut short"));
        return;
    }
    entry.mpvId = mpvId;
    // "replace" emptied mpv's playlist: the next file goes back behind the re-opened one.
    if (m_next && !appendNext(*m_next))
        m_next.reset();
    m_opening = true;
    updateBuffering();
}

void MpvBackend::fail(Entry entry, std::optional<Entry> next, Duration at, int mpvError)
{
    const FileId id = entry.id;
    // A refusal recorded by appendNext or by the guard's hook is reported as a refused scheme.
    // Taking it forgets it.
    if (m_refused.remove(entry.mpvId) || m_guard->takeRefusal(entry.mpvId)) {
        Q_EMIT fileEnded(id, AudioEndReason::Failed, QStringLiteral("Only http and https streams can be played"));
        return;
    }
    const QString reason = QString::fromUtf8(mpv_error_string(mpvError));
    // An address that is not http or https, such as a local file, is not probed, and mpv's own
    // error is reported.
    if (!isAllowedStreamAddress(entry.source.url, false)) {
        Q_EMIT fileEnded(id, AudioEndReason::Failed, QStringLiteral("The file could not be played (%1)").arg(reason));
        return;
    }
    // mayResume later compares this count with the current one to see whether a newer load or stop
    // came.
    const quint64 loads = m_loadCount;
    const AudioSource source = entry.source;
    probeStream(m_network, source, m_options.networkTimeout, this,
                [this, entry = std::move(entry), next = std::move(next), at, loads,
                 reason](const StreamProbeResult &result) mutable {
                    const QString error = result.error.isEmpty()
                        ? QStringLiteral("The stream could not be played (%1)").arg(reason)
                        : result.error;
                    // A redirect is followed once per entry, and the stream resumes from the new
                    // address at the failed position.
                    if (result.redirectedTo && !entry.redirectResolved && mayResume(loads)) {
                        entry.source = *result.redirectedTo;
                        entry.redirectResolved = true;
                        resume(std::move(entry), std::move(next), at);
                        return;
                    }
                    // A 401 leads to one renewal per entry, and only when a renewal callback is
                    // set.
                    if (result.status == 401 && !entry.credentialsRenewed && credentialRenewal() && mayResume(loads)) {
                        auto renewal = renewCredentials(std::move(entry), std::move(next), at, loads, error);
                        Q_UNUSED(renewal);
                        return;
                    }
                    Q_EMIT fileEnded(entry.id, AudioEndReason::Failed, error);
                });
}

QCoro::Task<> MpvBackend::renewCredentials(Entry entry, std::optional<Entry> next, Duration at, quint64 loads,
                                           QString error)
{
    const QPointer<MpvBackend> self(this);
    const CredentialRenewal renew = credentialRenewal();
    std::optional<QMap<QString, QString>> headers;
    try {
        // A renewal that throws counts as no headers, so the file fails.
        headers = co_await renew(entry.source);
    } catch (...) {
        headers.reset();
    }
    // The object may be gone after the await, and then nothing of it is touched.
    if (!self)
        co_return;
    if (!headers || !mayResume(loads)) {
        Q_EMIT fileEnded(entry.id, AudioEndReason::Failed, error);
        co_return;
    }
    entry.source.headers = *headers;
    entry.credentialsRenewed = true;
    // The entry keeps its id, so the caller sees the same file go on, not a new one.
    resume(std::move(entry), std::move(next), at);
}

bool MpvBackend::mayResume(quint64 loads) const
{
    // Resuming needs a live engine, no current file, and no load or stop since the failure.
    return m_handle && !m_current && m_loadCount == loads;
}

void MpvBackend::resume(Entry entry, std::optional<Entry> next, Duration at)
{
    // Replace discards whatever mpv holds, and the next entry is appended behind again.
    const qint64 mpvId = mpvLoadFile(m_handle, entry.source, "replace", at);
    if (mpvId <= 0) {
        Q_EMIT fileEnded(entry.id, AudioEndReason::Failed, QStringLiteral("The audio engine refused the file"));
        return;
    }
    entry.mpvId = mpvId;
    m_current = std::move(entry);
    // A next file that cannot be appended is dropped without a signal.
    if (next && appendNext(*next))
        m_next = std::move(next);
    m_opening = true;
    updateBuffering();
}

void MpvBackend::finishCurrent(AudioEndReason reason, const QString &error)
{
    // Per-file state is cleared before the signal, so a slot that loads again starts fresh.
    const FileId id = m_current->id;
    m_current.reset();
    m_pendingSeek.reset();
    m_opening = false;
    resetFileState();
    updateBuffering();
    Q_EMIT fileEnded(id, reason, error);
}

AudioBackend::FileId MpvBackend::failLater(const QString &error)
{
    const FileId id = firstSyntheticId + ++m_lastSyntheticId;
    // The posted signal arrives after load has returned the id.
    QTimer::singleShot(0, this, [this, id, error] { Q_EMIT fileEnded(id, AudioEndReason::Failed, error); });
    return id;
}

std::optional<AudioBackend::Duration> MpvBackend::position() const
{
    // The cached value serves when no loaded current file is playing or a seek is outstanding,
    // because mpv's time-pos may then be stale.
    if (!m_handle || !isActive() || !m_activeLoaded || m_seekRequested || m_pendingSeek)
        return m_position;
    double seconds = 0;
    // Otherwise mpv is asked directly, which is fresher than the last property event.
    if (mpv_get_property(m_handle, "time-pos", MPV_FORMAT_DOUBLE, &seconds) < 0 || !std::isfinite(seconds))
        return m_position;
    return Duration(std::llround(std::max(0.0, seconds) * 1000.0));
}

bool MpvBackend::isActive() const
{
    // Per-file events count only while mpv is on the current entry's playlist id.
    return m_current && m_mpvActive == m_current->mpvId;
}

bool MpvBackend::endedShort() const
{
    // With a duration of 200 s and a position of 195 s, 5 s are left, which is more than 2 s, so
    // the file ended short. At 198.5 s it finished. With no duration a file never ends short.
    return m_duration && *m_duration - m_position.value_or(Duration::zero()) > shortEndTolerance;
}

void MpvBackend::resetFileState()
{
    m_seeking = false;
    m_seekRequested = false;
    m_pausedForCache = false;
    setPosition(std::nullopt);
    setDuration(std::nullopt);
    setBuffered(Duration::zero());
}

void MpvBackend::setPosition(std::optional<Duration> position)
{
    if (position != m_position) {
        m_position = position;
        Q_EMIT positionChanged();
    }
}

void MpvBackend::setDuration(std::optional<Duration> duration)
{
    if (duration != m_duration) {
        m_duration = duration;
        Q_EMIT durationChanged();
    }
}

void MpvBackend::setBuffered(Duration buffered)
{
    if (buffered != m_buffered) {
        m_buffered = buffered;
        Q_EMIT bufferedPositionChanged();
    }
}

void MpvBackend::updateBuffering()
{
    // Buffering is reported only while a file is current. Opening ends at playback restart, and
    // seeking and the cache pause follow mpv's properties.
    const bool buffering = m_current && (m_opening || m_seeking || m_pausedForCache);
    if (buffering != m_buffering) {
        m_buffering = buffering;
        Q_EMIT bufferingChanged();
    }
}

} // namespace calyra
