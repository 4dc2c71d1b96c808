#pragma once

#include <QMap>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

namespace calyra {

// One file for the engine: where it is and the headers sent with every request for it
// (opening, seeking, reconnecting).
struct AudioSource
{
    QString url;
    QMap<QString, QString> headers;

    friend bool operator==(const AudioSource &, const AudioSource &) = default;
};

// Why a file stopped.
enum class AudioEndReason {
    Finished,   // played to its end
    Failed,     // could not be opened or read (a stream cut short counts here)
    Superseded, // replaced by a newer load, or stopped
    NoOutput,   // no audio output could be opened: every other file would end the same way
};

// The error text of an end with AudioEndReason::NoOutput.
inline constexpr char noAudioOutputMessage[] =
    "No audio output is available: no sound device could be opened, or the sound server is not running";

// The engine under the player: one current file and at most one following file that it starts
// without a gap when the current one finishes. Every file gets an id when it is handed over;
// events carry that id so a caller can tell events of a superseded load from current ones.
class AudioBackend : public QObject
{
    Q_OBJECT

public:
    using Duration = std::chrono::milliseconds;
    using FileId = quint64;
    // Asked once per file when its server refused the headers it was sent (HTTP 401): the
    // headers to try once more, or none to give up.
    using CredentialRenewal = std::function<QCoro::Task<std::optional<QMap<QString, QString>>>(AudioSource)>;
    // The headers a file is sent when it is handed over: a queue keeps the token it was built
    // with, and once that has been refreshed every later file would be refused, and its headers
    // would differ from the current file's, which costs the gapless start.
    using CurrentCredentials = std::function<QMap<QString, QString>(const AudioSource &)>;

    using QObject::QObject;
    ~AudioBackend() override = default;

    // Replaces everything with `source`, starting at `start`; the next file is dropped.
    virtual FileId load(const AudioSource &source, Duration start = Duration::zero()) = 0;
    // The file to start when the current one finishes; replaces any earlier one, none removes it.
    virtual std::optional<FileId> setNext(const std::optional<AudioSource> &source) = 0;
    // Drops the current and next file; nothing plays afterwards.
    virtual void stop() = 0;

    virtual void setPaused(bool paused) = 0;
    virtual void seek(Duration position) = 0;
    virtual void setSpeed(double speed) = 0;

    [[nodiscard]] virtual bool isPaused() const = 0;
    // True while waiting for data (opening, seeking, refilling the cache).
    [[nodiscard]] virtual bool isBuffering() const = 0;
    [[nodiscard]] virtual std::optional<Duration> position() const = 0;
    [[nodiscard]] virtual std::optional<Duration> duration() const = 0;
    // How far the data already fetched reaches in the current file.
    [[nodiscard]] virtual Duration bufferedPosition() const = 0;
    [[nodiscard]] virtual double speed() const = 0;

    void setCredentialRenewal(CredentialRenewal renewal) { m_credentialRenewal = std::move(renewal); }
    void setCurrentCredentials(CurrentCredentials current) { m_currentCredentials = std::move(current); }

Q_SIGNALS:
    // The engine began opening a file: a load, or the next file taking over at the end of one.
    void fileStarted(calyra::AudioBackend::FileId id);
    // The file is open and its duration known; playback may not have begun yet.
    void fileLoaded(calyra::AudioBackend::FileId id);
    // Audio is flowing again after a load or a seek.
    void playbackRestarted();
    void fileEnded(calyra::AudioBackend::FileId id, calyra::AudioEndReason reason, const QString &error);
    void pausedChanged();
    void bufferingChanged();
    void positionChanged();
    void durationChanged();
    void bufferedPositionChanged();
    void speedChanged();

protected:
    [[nodiscard]] const CredentialRenewal &credentialRenewal() const { return m_credentialRenewal; }
    [[nodiscard]] AudioSource withCurrentCredentials(AudioSource source) const
    {
        if (m_currentCredentials)
            source.headers = m_currentCredentials(source);
        return source;
    }

private:
    CredentialRenewal m_credentialRenewal;
    CurrentCredentials m_currentCredentials;
};

} // namespace calyra
