/*
 * Implements org.mpris.MediaPlayer2.Player on top of a MediaSession. Property getters read the
 * session and convert milliseconds to the microseconds MPRIS uses, and methods forward to session
 * commands. Each changed() restarts a zero-delay single-shot timer. publishChanges then compares a
 * fresh snapshot of the properties with the last one sent and emits PropertiesChanged only for the
 * values that differ. Position is not in the snapshot; it travels only through Seeked.
 */
#include "app/desktop/mpris_player_adaptor.h"

#include "app/desktop/desktop_log.h"
#include "app/desktop/media_session.h"
#include "app/desktop/mpris_metadata.h"

#include <QDBusMessage>

namespace calyra {

namespace {

QString statusText(MediaSession::Status status)
{
    switch (status) {
    case MediaSession::Status::Playing:
        return QStringLiteral("Playing");
    case MediaSession::Status::Paused:
        return QStringLiteral("Paused");
    case MediaSession::Status::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

} // namespace

MprisPlayerAdaptor::MprisPlayerAdaptor(QObject *service, MediaSession &session, QDBusConnection bus, QString objectPath)
    : QDBusAbstractAdaptor(service)
    , m_session(session)
    , m_bus(std::move(bus))
    , m_objectPath(std::move(objectPath))
    , m_published(announced())
{
    m_publish.setSingleShot(true);
    m_publish.setInterval(0);
    connect(&m_publish, &QTimer::timeout, this, &MprisPlayerAdaptor::publishChanges);
    // Zero delay with restart: several changed() signals in one event-loop pass lead to a single
    // publish.
    connect(&session, &MediaSession::changed, &m_publish, qOverload<>(&QTimer::start));
    // Milliseconds to microseconds.
    connect(&session, &MediaSession::seeked, this, [this](qint64 positionMs) { Q_EMIT Seeked(positionMs * 1000); });
}

QString MprisPlayerAdaptor::playbackStatus() const
{
    return statusText(m_session.status());
}

QString MprisPlayerAdaptor::loopStatus() const
{
    return mpris::loopStatus(m_session.repeatMode());
}

void MprisPlayerAdaptor::setLoopStatus(const QString &status)
{
    if (const auto mode = mpris::repeatModeOf(status))
        m_session.setRepeatMode(*mode);
    else
        qCWarning(lcDesktop) << "ignored an unknown LoopStatus" << status;
}

bool MprisPlayerAdaptor::shuffle() const
{
    return m_session.shuffle();
}

void MprisPlayerAdaptor::setShuffle(bool enabled)
{
    m_session.setShuffle(enabled);
}

double MprisPlayerAdaptor::rate() const
{
    return m_session.rate();
}

QVariantMap MprisPlayerAdaptor::metadata() const
{
    return mpris::metadata(m_session.item(), m_session.durationMs(), m_session.coverFile());
}

qlonglong MprisPlayerAdaptor::position() const
{
    return m_session.positionMs() * 1000;
}

bool MprisPlayerAdaptor::canGoNext() const
{
    return m_session.capabilities().canGoNext;
}

bool MprisPlayerAdaptor::canGoPrevious() const
{
    return m_session.capabilities().canGoPrevious;
}

bool MprisPlayerAdaptor::canPlay() const
{
    return m_session.capabilities().canPlay;
}

bool MprisPlayerAdaptor::canPause() const
{
    return m_session.capabilities().canPause;
}

bool MprisPlayerAdaptor::canSeek() const
{
    return m_session.capabilities().canSeek;
}

void MprisPlayerAdaptor::Next()
{
    m_session.next();
}

void MprisPlayerAdaptor::Previous()
{
    m_session.previous();
}

void MprisPlayerAdaptor::Pause()
{
    m_session.pause();
}

void MprisPlayerAdaptor::PlayPause()
{
    m_session.togglePlayPause();
}

void MprisPlayerAdaptor::Stop()
{
    m_session.stop();
}

void MprisPlayerAdaptor::Play()
{
    m_session.play();
}

void MprisPlayerAdaptor::Seek(qlonglong offset)
{
    // The offset arrives in microseconds, and integer division truncates toward zero. For example,
    // -5000000 becomes -5000 ms, and any offset under 1000 µs in size becomes 0.
    m_session.seekBy(offset / 1000);
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath &trackId, qlonglong position)
{
    // A request for a track that is not current is ignored. The empty check also rejects a caller
    // that passes the NoTrack path while nothing is loaded, since that path would otherwise match.
    if (trackId != mpris::trackPath(m_session.trackId()) || m_session.trackId().isEmpty())
        return;
    // Microseconds to milliseconds, truncated.
    m_session.seekTo(position / 1000);
}

QVariantMap MprisPlayerAdaptor::announced() const
{
    return {
        {QStringLiteral("PlaybackStatus"), playbackStatus()},
        {QStringLiteral("LoopStatus"), loopStatus()},
        {QStringLiteral("Shuffle"), shuffle()},
        {QStringLiteral("Rate"), rate()},
        {QStringLiteral("Metadata"), metadata()},
        {QStringLiteral("CanGoNext"), canGoNext()},
        {QStringLiteral("CanGoPrevious"), canGoPrevious()},
        {QStringLiteral("CanPlay"), canPlay()},
        {QStringLiteral("CanPause"), canPause()},
        {QStringLiteral("CanSeek"), canSeek()},
    };
}

void MprisPlayerAdaptor::publishChanges()
{
    const QVariantMap now = announced();
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        // Values are compared with QVariant equality; Metadata is compared as a whole map, so any
        // change in it resends the entire map.
        if (m_published.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    // The snapshot is stored even when nothing changed.
    m_published = now;
    if (changed.isEmpty())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(m_objectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The standard Properties signal carries the player interface name, the changed values and an
    // empty list of invalidated names.
    signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
    m_bus.send(signal);
}

} // namespace calyra
