/*
 * Simulates an audio engine for tests: each call is recorded, and the state moves between a
 * current file, an open load and a prepared next file. load() makes a new id current and defers
 * its start and settlement to later event-loop turns through later(). settle() and startLoaded()
 * then turn the open load into a loaded file or a failure, and finishCurrent() hands over to the
 * file prepared by setNext(). Deferred actions compare the id they captured with m_current, so
 * events for a file replaced in the meantime are dropped.
 */
#include "support/fake_audio_backend.h"

#include "core/utils/clock.h"

namespace calyra::test {

namespace {

// The duration reported for a loaded URL that setDurationFor() did not name.
constexpr AudioBackend::Duration defaultDuration{100000};

} // namespace

FakeAudioBackend::FakeAudioBackend(QObject *parent)
    : AudioBackend(parent)
{
}

AudioBackend::FileId FakeAudioBackend::load(const AudioSource &source, Duration start)
{
    // Replacing a file ends the old one as Superseded, queued so that the event arrives after
    // load() has returned.
    if (m_current) {
        const FileId old = *m_current;
        later([this, old] { Q_EMIT fileEnded(old, AudioEndReason::Superseded, QString()); });
    }
    // load() and setNext() draw from one counter that only grows, so a stale id never matches the
    // current file again.
    const FileId id = ++m_lastId;
    m_loads.append(LoadCall{id, source, start, Clock::nowMs()});
    m_current = id;
    m_currentSource = source;
    m_loadOpen = true;
    // A new load discards any prepared next file and the known duration, and the position starts
    // at `start`.
    m_next.reset();
    m_nextSource.reset();
    m_position = start;
    m_duration.reset();
    later([this, id] {
        if (m_current == id)
            Q_EMIT fileStarted(id);
    });
    // With auto-load off, the load stays open until completeLoad() or failLoad().
    if (!m_autoLoad)
        return id;

    std::optional<QString> failure;
    // A scripted outcome is used up first, even a success (nullopt), before per-URL failures are
    // consulted. For example, scripting {nullopt, "err"} makes the first load succeed and the
    // second fail, whatever their URLs.
    if (!m_script.isEmpty())
        failure = m_script.takeFirst();
    else if (m_failingUrls.contains(source.url))
        failure = m_failingUrls.value(source.url);
    later([this, id, failure] { settle(id, failure); });
    return id;
}

std::optional<AudioBackend::FileId> FakeAudioBackend::setNext(const std::optional<AudioSource> &source)
{
    m_nextCalls.append(source);
    // An empty or refused next file clears any prepared one and reports no id.
    if (!source || m_refuseNext) {
        m_next.reset();
        m_nextSource.reset();
        return std::nullopt;
    }
    m_next = ++m_lastId;
    m_nextSource = source;
    return m_next;
}

void FakeAudioBackend::stop()
{
    ++m_stopCalls;
    if (m_current) {
        const FileId old = *m_current;
        later([this, old] { Q_EMIT fileEnded(old, AudioEndReason::Superseded, QString()); });
    }
    m_current.reset();
    m_loadOpen = false;
    m_next.reset();
    m_nextSource.reset();
    m_position.reset();
    m_duration.reset();
}

void FakeAudioBackend::setPaused(bool paused)
{
    m_pauseCalls.append(paused);
    // Every call is recorded, but pausedChanged fires only on a real change.
    if (paused == m_paused)
        return;
    m_paused = paused;
    Q_EMIT pausedChanged();
}

void FakeAudioBackend::seek(Duration position)
{
    m_seeks.append(position);
    m_position = position;
    const auto id = m_current;
    // The position changes at once; the signals follow on a later turn, and only if the same file
    // is still current.
    later([this, id] {
        if (!id || m_current != id)
            return;
        Q_EMIT positionChanged();
        Q_EMIT playbackRestarted();
    });
}

void FakeAudioBackend::setSpeed(double speed)
{
    if (speed == m_speed)
        return;
    m_speed = speed;
    Q_EMIT speedChanged();
}

void FakeAudioBackend::failUrl(const QString &url, const QString &error)
{
    m_failingUrls.insert(url, error);
}

void FakeAudioBackend::scriptLoads(const QList<std::optional<QString>> &outcomes)
{
    m_script = outcomes;
}

void FakeAudioBackend::setDurationFor(const QString &url, std::optional<Duration> duration)
{
    m_durations.insert(url, duration);
}

void FakeAudioBackend::completeLoad()
{
    if (m_current && m_loadOpen)
        settle(*m_current, std::nullopt);
}

void FakeAudioBackend::failLoad(const QString &error)
{
    if (m_current && m_loadOpen)
        settle(*m_current, error);
}

void FakeAudioBackend::finishCurrent()
{
    // Only a file whose load has settled can play to its end.
    if (!m_current || m_loadOpen)
        return;
    const FileId ended = *m_current;
    m_position = m_duration;
    m_current.reset();
    Q_EMIT fileEnded(ended, AudioEndReason::Finished, QString());
    // A handler of fileEnded may already have loaded another file, which resets m_next; in that
    // case there is no takeover.
    if (!m_next || m_current)
        return;
    const FileId next = *m_next;
    m_current = next;
    m_currentSource = *m_nextSource;
    m_next.reset();
    m_nextSource.reset();
    m_position = Duration::zero();
    m_duration.reset();
    Q_EMIT fileStarted(next);
    // A handler of fileStarted may have replaced the file, so the load completes only if `next` is
    // still current.
    if (m_current == next)
        startLoaded(next, m_currentSource.url);
}

void FakeAudioBackend::failCurrent(const QString &error, AudioEndReason reason)
{
    if (!m_current)
        return;
    const FileId failed = *m_current;
    m_current.reset();
    m_loadOpen = false;
    m_next.reset();
    m_nextSource.reset();
    Q_EMIT fileEnded(failed, reason, error);
}

void FakeAudioBackend::setPosition(std::optional<Duration> position)
{
    m_position = position;
    Q_EMIT positionChanged();
}

void FakeAudioBackend::setBuffering(bool buffering)
{
    if (buffering == m_buffering)
        return;
    m_buffering = buffering;
    Q_EMIT bufferingChanged();
}

void FakeAudioBackend::setBufferedPosition(Duration position)
{
    m_buffered = position;
    Q_EMIT bufferedPositionChanged();
}

void FakeAudioBackend::clearCalls()
{
    m_loads.clear();
    m_nextCalls.clear();
    m_seeks.clear();
    m_pauseCalls.clear();
    m_stopCalls = 0;
}

std::optional<AudioSource> FakeAudioBackend::currentSource() const
{
    if (!m_current)
        return std::nullopt;
    return m_currentSource;
}

void FakeAudioBackend::settle(FileId id, const std::optional<QString> &failure)
{
    // Ignores a settlement for a file that is no longer current or already settled, so a queued
    // settle from an earlier load, or completeLoad() after failLoad(), does nothing.
    if (m_current != id || !m_loadOpen)
        return;
    m_loadOpen = false;
    if (failure) {
        m_current.reset();
        m_position.reset();
        Q_EMIT fileEnded(id, AudioEndReason::Failed, *failure);
        return;
    }
    startLoaded(id, m_currentSource.url);
}

void FakeAudioBackend::startLoaded(FileId id, const QString &url)
{
    // An unnamed URL gets the default duration, and a URL set to nullopt keeps it unknown. The
    // position keeps a load's start offset and is zero otherwise.
    m_duration = m_durations.value(url, std::optional<Duration>(defaultDuration));
    if (!m_position)
        m_position = Duration::zero();
    Q_EMIT durationChanged();
    // A durationChanged handler may replace the file, hence the check before each further signal.
    if (m_current != id)
        return;
    Q_EMIT fileLoaded(id);
    if (m_current == id)
        Q_EMIT playbackRestarted();
}

void FakeAudioBackend::later(std::function<void()> action)
{
    // A queued call runs the action on a later event-loop turn, after the current call has
    // returned.
    QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
}

} // namespace calyra::test
