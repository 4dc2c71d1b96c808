#pragma once

#include "core/audio/calyra_audio_handler.h"
#include "core/audio/media_item.h"
#include "core/audio/playback_state.h"
#include "core/models/track.h"

#include <QList>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace calyra {

class SettingsRepository;

// The command surface screens and the session sync use to start and control playback. Holds
// nothing between calls: the server address and token are read afresh each time. Operations are
// virtual so a caller's tests can record them.
class Player : public QObject
{
    Q_OBJECT
    /// Position in the current item in milliseconds; a new value at most every 16..200 ms.
    Q_PROPERTY(qint64 positionMs READ positionMs NOTIFY positionChanged)
    /// Duration of the current item in milliseconds, 0 while unknown.
    Q_PROPERTY(qint64 durationMs READ durationMs NOTIFY durationChanged)
    /// Whether the current item's duration is known.
    Q_PROPERTY(bool hasDuration READ hasDuration NOTIFY durationChanged)

public:
    Player(CalyraAudioHandler &handler, SettingsRepository &settings, QObject *parent = nullptr);
    ~Player() override;

    // Errors of the handler (a stream that cannot be loaded, a superseded load) reach the caller.
    virtual QCoro::Task<> playTrack(Track track);
    // Out-of-range start indices and empty lists are ignored.
    virtual QCoro::Task<> playFromQueue(QList<Track> tracks, int startIndex);
    virtual QCoro::Task<> play();
    virtual QCoro::Task<> pause();
    virtual QCoro::Task<> seek(std::chrono::milliseconds position);
    virtual QCoro::Task<> skipToNext();
    virtual QCoro::Task<> skipToPrevious();
    virtual QCoro::Task<> setShuffle(bool enabled);
    virtual QCoro::Task<> setRepeat(RepeatMode mode);

    // `base` as for coverUrl. Throws UriFormatException for a malformed absolute cover reference.
    [[nodiscard]] static MediaItem mediaItemFromTrack(const QString &base, const Track &track);

    [[nodiscard]] std::chrono::milliseconds position() const;
    [[nodiscard]] qint64 positionMs() const { return position().count(); }
    [[nodiscard]] std::optional<std::chrono::milliseconds> duration() const;
    [[nodiscard]] qint64 durationMs() const { return duration().value_or(std::chrono::milliseconds{0}).count(); }
    [[nodiscard]] bool hasDuration() const { return duration().has_value(); }

    // For screens: start the operation and report a failure through requestFailed.
    Q_INVOKABLE void requestPlay();
    Q_INVOKABLE void requestPause();
    Q_INVOKABLE void requestTogglePlayPause();
    Q_INVOKABLE void requestSeek(qint64 positionMs);
    Q_INVOKABLE void requestSkipToNext();
    Q_INVOKABLE void requestSkipToPrevious();
    Q_INVOKABLE void requestShuffle(bool enabled);
    Q_INVOKABLE void requestRepeat(calyra::RepeatMode mode);
    // Runs an operation a screen started; its failure goes to requestFailed, a load superseded
    // by a newer one is no failure.
    QCoro::Task<> runRequest(QCoro::Task<> operation);

Q_SIGNALS:
    void positionChanged();
    void durationChanged();
    void requestFailed(const QString &message);

private:
    [[nodiscard]] StreamHeaders headersFor(const QString &url) const;

    CalyraAudioHandler &m_handler;
    SettingsRepository &m_settings;
};

} // namespace calyra
