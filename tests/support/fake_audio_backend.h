#pragma once

#include "core/audio/audio_backend.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace calyra::test {

// An engine without sound for the queue rules: records every call, and settles loads the way the
// test says. Events are delivered queued, as the real engine delivers them from its event loop.
// By default a load succeeds on the next turn of the event loop; failUrl() and scriptLoads()
// make loads fail, and setAutoLoad(false) leaves them open until completeLoad()/failLoad().
class FakeAudioBackend : public AudioBackend
{
    Q_OBJECT

public:
    struct LoadCall
    {
        FileId id;
        AudioSource source;
        Duration start;
        qint64 atMs; // Clock::nowMs() of the call
    };

    explicit FakeAudioBackend(QObject *parent = nullptr);

    FileId load(const AudioSource &source, Duration start = Duration::zero()) override;
    std::optional<FileId> setNext(const std::optional<AudioSource> &source) override;
    void stop() override;
    void setPaused(bool paused) override;
    void seek(Duration position) override;
    void setSpeed(double speed) override;

    [[nodiscard]] bool isPaused() const override { return m_paused; }
    [[nodiscard]] bool isBuffering() const override { return m_buffering; }
    [[nodiscard]] std::optional<Duration> position() const override
    {
        ++m_positionReads;
        return m_position;
    }
    [[nodiscard]] std::optional<Duration> duration() const override { return m_duration; }
    [[nodiscard]] Duration bufferedPosition() const override { return m_buffered; }
    [[nodiscard]] double speed() const override { return m_speed; }

    // Scripting loads. A URL marked here always fails with `error`.
    void failUrl(const QString &url, const QString &error);
    // The outcomes of the next loads in order: none succeeds, a text fails with it. Consulted
    // before failUrl(); once used up, loads follow the default again.
    void scriptLoads(const QList<std::optional<QString>> &outcomes);
    void setAutoLoad(bool enabled) { m_autoLoad = enabled; }
    // setNext() accepts nothing, as an engine that cannot prepare a following file.
    void setRefuseNext(bool refuse) { m_refuseNext = refuse; }
    // The duration a loaded URL reports (default 100 s); none leaves it unknown.
    void setDurationFor(const QString &url, std::optional<Duration> duration);

    // Settles the open load of the current file.
    void completeLoad();
    void failLoad(const QString &error);
    // The current file plays to its end; a next file takes over as the real engine does.
    void finishCurrent();
    // The current file breaks off, while playing or still loading.
    void failCurrent(const QString &error, AudioEndReason reason = AudioEndReason::Failed);

    void setPosition(std::optional<Duration> position);
    void setBuffering(bool buffering);
    void setBufferedPosition(Duration position);

    // What was asked of the engine.
    [[nodiscard]] const QList<LoadCall> &loads() const { return m_loads; }
    [[nodiscard]] const QList<std::optional<AudioSource>> &nextCalls() const { return m_nextCalls; }
    [[nodiscard]] const QList<Duration> &seeks() const { return m_seeks; }
    [[nodiscard]] const QList<bool> &pauseCalls() const { return m_pauseCalls; }
    [[nodiscard]] int stopCalls() const { return m_stopCalls; }
    // How often the position was read: shows that a polling caller has looked again.
    [[nodiscard]] int positionReads() const { return m_positionReads; }
    void clearCalls();

    [[nodiscard]] std::optional<FileId> currentId() const { return m_current; }
    [[nodiscard]] std::optional<AudioSource> currentSource() const;
    [[nodiscard]] std::optional<FileId> nextId() const { return m_next; }
    [[nodiscard]] std::optional<AudioSource> nextSource() const { return m_nextSource; }
    [[nodiscard]] bool loadOpen() const { return m_loadOpen; }

private:
    void settle(FileId id, const std::optional<QString> &failure);
    void startLoaded(FileId id, const QString &url);
    void later(std::function<void()> action);

    FileId m_lastId = 0;
    std::optional<FileId> m_current;
    AudioSource m_currentSource;
    bool m_loadOpen = false;
    std::optional<FileId> m_next;
    std::optional<AudioSource> m_nextSource;

    bool m_autoLoad = true;
    bool m_refuseNext = false;
    QList<std::optional<QString>> m_script;
    QHash<QString, QString> m_failingUrls;
    QHash<QString, std::optional<Duration>> m_durations;

    bool m_paused = false;
    bool m_buffering = false;
    std::optional<Duration> m_position;
    std::optional<Duration> m_duration;
    Duration m_buffered{0};
    double m_speed = 1.0;

    QList<LoadCall> m_loads;
    QList<std::optional<AudioSource>> m_nextCalls;
    QList<Duration> m_seeks;
    QList<bool> m_pauseCalls;
    int m_stopCalls = 0;
    mutable int m_positionReads = 0;
};

} // namespace calyra::test
