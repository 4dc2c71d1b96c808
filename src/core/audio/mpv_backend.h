#pragma once

#include "core/audio/audio_backend.h"
#include "core/audio/mpv_address_guard.h"
#include "core/audio/mpv_setup.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QNetworkAccessManager>
#include <QSet>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>

struct mpv_handle;
struct mpv_event;
struct mpv_event_property;

namespace calyra {

// The engine over libmpv, which is set up when first needed. mpv's playlist holds exactly
// [current, next] so the next file follows without a gap (opened early when both are sent the
// same headers); file ids are mpv's playlist entry ids. mpv's events are read on the event loop
// of the thread that created the backend.
class MpvBackend final : public AudioBackend
{
    Q_OBJECT

public:
    explicit MpvBackend(MpvBackendOptions options = {}, QObject *parent = nullptr);
    ~MpvBackend() override;

    FileId load(const AudioSource &source, Duration start = Duration::zero()) override;
    std::optional<FileId> setNext(const std::optional<AudioSource> &source) override;
    void stop() override;

    void setPaused(bool paused) override;
    void seek(Duration position) override;
    void setSpeed(double speed) override;

    [[nodiscard]] bool isPaused() const override { return m_paused; }
    [[nodiscard]] bool isBuffering() const override { return m_buffering; }
    // mpv's own clock while the file plays (time-pos changes are announced only a few times a
    // second), otherwise the last position known.
    [[nodiscard]] std::optional<Duration> position() const override;
    [[nodiscard]] std::optional<Duration> duration() const override { return m_duration; }
    [[nodiscard]] Duration bufferedPosition() const override { return m_buffered; }
    [[nodiscard]] double speed() const override { return m_speed; }

    // Sets libmpv up now unless done (waiting for a set-up under way). A run that plays nothing
    // never opens libmpv; the first load sets it up on a worker thread, since opening the library
    // alone takes 150-250 ms. False when libmpv could not be set up; every load then fails.
    bool isAvailable();

private:
    struct Entry
    {
        FileId id = 0; // what callers hold: the entry id of the file's first load
        qint64 mpvId =
            0; // the entry holding it now (a cut stream is re-opened under a new one); 0 while the engine is made
        AudioSource source;
        int reopenCount = 0;
        bool redirectResolved = false;
        bool credentialsRenewed = false;
        bool started = false;
        bool loaded = false;
    };

    enum class EngineState { NotStarted, Starting, Ready, Failed };

    void startEngine();
    void launchEngine();
    // Takes the engine made for this backend (null when that failed) and hands it what was
    // asked meanwhile.
    void adoptEngine(mpv_handle *handle);
    bool setUpEngine(mpv_handle *handle);

    static void onWakeup(void *context);
    void drain();
    void handleEvent(const mpv_event &event);
    void handleStartFile(qint64 mpvId);
    void handleEndFile(qint64 mpvId, int reason, int error);
    void handleProperty(quint64 property, const mpv_event_property &value);

    // Appends `entry` behind the current file and sets its mpvId; false when mpv refused.
    bool appendNext(Entry &entry);
    // Stops mpv and forgets both files.
    void dropAll();
    void reopenCutStream();
    // Learns why `entry` failed; opens it again where it was when a redirect or renewed
    // credentials can mend the failure, otherwise reports it.
    void fail(Entry entry, std::optional<Entry> next, Duration at, int mpvError);
    QCoro::Task<> renewCredentials(Entry entry, std::optional<Entry> next, Duration at, quint64 loads, QString error);
    // Whether a file that failed while `loads` was the load count may be opened again.
    [[nodiscard]] bool mayResume(quint64 loads) const;
    void resume(Entry entry, std::optional<Entry> next, Duration at);
    void finishCurrent(AudioEndReason reason, const QString &error = {});
    FileId failLater(const QString &error);

    [[nodiscard]] bool isActive() const;
    [[nodiscard]] bool endedShort() const;
    void resetFileState();
    void setPosition(std::optional<Duration> position);
    void setDuration(std::optional<Duration> duration);
    void setBuffered(Duration buffered);
    void updateBuffering();

    MpvBackendOptions m_options;
    EngineState m_engineState = EngineState::NotStarted;
    QFuture<mpv_handle *> m_engineFuture;
    QElapsedTimer m_age;
    QTimer m_holdOff; // active while Starting waits for engineHoldOff, before m_engineFuture runs
    mpv_handle *m_handle = nullptr;
    std::unique_ptr<MpvAddressGuard> m_guard;
    std::atomic<bool> m_drainQueued = false;
    bool m_draining = false;
    QNetworkAccessManager m_network;

    std::optional<Entry> m_current;
    std::optional<Entry> m_next;
    qint64 m_mpvActive = 0;      // the entry mpv says is playing (start-file to end-file)
    bool m_activeLoaded = false; // file-loaded seen for m_mpvActive
    QSet<qint64> m_refused;      // next files whose address was replaced before mpv saw it
    FileId m_lastSyntheticId = 0;
    quint64 m_loadCount = 0; // loads and stops so far: a failure being looked into is superseded
    std::optional<Duration> m_pendingSeek;
    std::optional<Duration> m_pendingStart; // of a file waiting for the engine
    bool m_seekRequested = false;           // until the playback restart that follows a seek

    bool m_paused = false;
    double m_speed = 1.0;
    bool m_opening = false;
    bool m_seeking = false;
    bool m_pausedForCache = false;
    bool m_buffering = false;
    std::optional<Duration> m_position;
    std::optional<Duration> m_duration;
    Duration m_buffered{0};
};

} // namespace calyra
