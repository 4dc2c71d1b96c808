/*
 * Turns screen and session commands into calls on the audio handler. Tracks become MediaItems plus
 * stream URLs with headers built from the current settings before being handed over. The coroutine
 * operations let errors reach their caller. The request slots wrap them in runRequest, which
 * ignores superseded loads and reports other failures through requestFailed. Position and duration
 * are read straight from the handler's player, whose change signals are forwarded.
 */
#include "features/player/player.h"

#include "core/api/base_url.h"
#include "core/audio/audio_errors.h"
#include "core/audio/audio_player.h"
#include "core/settings/settings_repository.h"
#include "core/utils/media_urls.h"
#include "core/utils/playable_stream.h"
#include "core/utils/uri_format_exception.h"

#include <QPointer>
#include <QUrl>

#include <exception>

namespace calyra {

namespace {

QUrl parsedUri(const QString &text)
{
    // Parsed tolerantly; only a result Qt still deems invalid throws, carrying Qt's error text.
    QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid())
        throw UriFormatException(QStringLiteral("Invalid URI: %1").arg(url.errorString()));
    return url;
}

QVariant optionalText(const std::optional<QString> &text)
{
    // An absent value becomes a null QVariant in the extras, not an empty string.
    return text ? QVariant(*text) : QVariant();
}

} // namespace

Player::Player(CalyraAudioHandler &handler, SettingsRepository &settings, QObject *parent)
    : QObject(parent)
    , m_handler(handler)
    , m_settings(settings)
{
    // Forwarding lets the QML properties notify without Player storing any position itself.
    AudioPlayer &player = m_handler.player();
    connect(&player, &AudioPlayer::positionChanged, this, &Player::positionChanged);
    connect(&player, &AudioPlayer::durationChanged, this, &Player::durationChanged);
}

Player::~Player() = default;

MediaItem Player::mediaItemFromTrack(const QString &base, const Track &track)
{
    MediaItem item;
    item.id = track.id();
    item.title = track.title();
    item.artist = track.artist();
    item.album = track.album();
    item.duration = std::chrono::milliseconds(track.durationMs());
    // coverFile wins; coverUrl is used only when present and non-empty, and either may throw
    // through parsedUri.
    if (track.coverFile())
        item.artUri = parsedUri(coverUrl(base, *track.coverFile()));
    else if (track.coverUrl() && !track.coverUrl()->isEmpty())
        item.artUri = parsedUri(coverUrl(base, *track.coverUrl()));
    item.playable = true;
    // The raw cover references travel in extras beside the resolved artUri.
    item.extras = {
        {QStringLiteral("coverFile"), optionalText(track.coverFile())},
        {QStringLiteral("coverUrl"), optionalText(track.coverUrl())},
    };
    return item;
}

StreamHeaders Player::headersFor(const QString &url) const
{
    QMap<QString, QString> headers = mediaRequestHeaders(m_settings.serverUrl(), m_settings.authToken(), url);
    // An empty header map is passed on as nullopt, meaning no headers at all.
    if (headers.isEmpty())
        return std::nullopt;
    return headers;
}

QCoro::Task<> Player::playTrack(Track track)
{
    // The handler lives for the whole run; this controller may not.
    CalyraAudioHandler *handler = &m_handler;
    const QString base = normalizeBaseUrl(m_settings.serverUrl());
    const QString url = resolveStreamUrl(base, track.streamUrl(), track.id());
    // The handler gets the URL and headers that resolvePlayableStreamUrl returns, not the first
    // URL.
    const PlayableStream playable = co_await resolvePlayableStreamUrl(headersFor(url), url);
    // A malformed cover throws only here, after the stream has been resolved, and reaches the
    // caller.
    MediaItem item = mediaItemFromTrack(base, track);
    co_await handler->playFromTrackId(track.id(), playable.url, playable.headers, std::move(item));
}

QCoro::Task<> Player::playFromQueue(QList<Track> tracks, int startIndex)
{
    if (tracks.isEmpty() || startIndex < 0 || startIndex >= tracks.size())
        co_return;
    CalyraAudioHandler *handler = &m_handler;
    const QString base = normalizeBaseUrl(m_settings.serverUrl());
    QList<MediaItem> items;
    QList<AudioSource> sources;
    items.reserve(tracks.size());
    sources.reserve(tracks.size());
    for (const Track &track : tracks) {
        items.append(mediaItemFromTrack(base, track));
        const QString url = resolveStreamUrl(base, track.streamUrl(), track.id());
        // A queue source takes a map, so missing headers become an empty one.
        sources.append(AudioSource{url, headersFor(url).value_or(QMap<QString, QString>{})});
    }
    // Two separate awaits: if loading the queue throws, play is never asked for.
    co_await handler->loadQueue(std::move(items), std::move(sources), startIndex);
    co_await handler->play();
}

QCoro::Task<> Player::play()
{
    co_await m_handler.play();
}

QCoro::Task<> Player::pause()
{
    co_await m_handler.pause();
}

QCoro::Task<> Player::seek(std::chrono::milliseconds position)
{
    co_await m_handler.seek(position);
}

QCoro::Task<> Player::skipToNext()
{
    co_await m_handler.skipToNext();
}

QCoro::Task<> Player::skipToPrevious()
{
    co_await m_handler.skipToPrevious();
}

QCoro::Task<> Player::setShuffle(bool enabled)
{
    co_await m_handler.setShuffleMode(enabled ? ShuffleMode::All : ShuffleMode::None);
}

QCoro::Task<> Player::setRepeat(RepeatMode mode)
{
    co_await m_handler.setRepeatMode(mode);
}

std::chrono::milliseconds Player::position() const
{
    return m_handler.player().position();
}

std::optional<std::chrono::milliseconds> Player::duration() const
{
    return m_handler.player().duration();
}

void Player::requestPlay()
{
    // The task is started and not awaited; its outcome shows only through requestFailed.
    auto request = runRequest(play());
    Q_UNUSED(request);
}

void Player::requestPause()
{
    auto request = runRequest(pause());
    Q_UNUSED(request);
}

void Player::requestTogglePlayPause()
{
    // Decided from the playing state at the moment of the call.
    if (m_handler.player().playing())
        requestPause();
    else
        requestPlay();
}

void Player::requestSeek(qint64 positionMs)
{
    auto request = runRequest(seek(std::chrono::milliseconds(positionMs)));
    Q_UNUSED(request);
}

void Player::requestSkipToNext()
{
    auto request = runRequest(skipToNext());
    Q_UNUSED(request);
}

void Player::requestSkipToPrevious()
{
    auto request = runRequest(skipToPrevious());
    Q_UNUSED(request);
}

void Player::requestShuffle(bool enabled)
{
    auto request = runRequest(setShuffle(enabled));
    Q_UNUSED(request);
}

void Player::requestRepeat(RepeatMode mode)
{
    auto request = runRequest(setRepeat(mode));
    Q_UNUSED(request);
}

QCoro::Task<> Player::runRequest(QCoro::Task<> operation)
{
    // Guards the emit, since the Player may be destroyed while the operation runs.
    QPointer<Player> self(this);
    QString failure;
    try {
        co_await std::move(operation);
    } catch (const AudioLoadInterrupted &) {
        // The user's newer request replaced this one: nothing to report.
    } catch (const std::exception &e) {
        // An exception whose what() is empty leaves failure empty and is therefore not reported.
        failure = QString::fromUtf8(e.what());
    }
    if (self && !failure.isEmpty())
        Q_EMIT self->requestFailed(failure);
}

} // namespace calyra
