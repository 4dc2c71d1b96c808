/*
 * Drives one Cast v2 connection to a receiver. open() builds the session and awaits start(), which
 * opens the channel, asks the platform for its status, launches the media receiver if none runs,
 * and connects to its transport. Commands go through mediaRequest; statuses arrive separately
 * through onMessage and are applied by applyMediaStatus, which keeps the media session id,
 * duration, state and a position anchor that positionMs extrapolates. A media proxy is created on
 * the first load, bound to the channel's local address, and dropped whenever the session ends.
 * After an await, code that goes on to use members first checks a QPointer, since the session may
 * be deleted while suspended.
 */
#include "core/cast/cast_v2_session.h"

#include "core/cast/cast_channel.h"
#include "core/cast/cast_error.h"
#include "core/cast/cast_messages.h"

#include <QLoggingCategory>
#include <QTimer>

#include <cmath>
#include <optional>

namespace calyra {

Q_LOGGING_CATEGORY(lcCastSession, "calyra.cast.session")

namespace {

// transportId addresses the app's own messages; sessionId is only recorded.
struct ReceiverApp
{
    QString transportId;
    QString sessionId;
};

// Returns the first media receiver application with a non-empty transportId; one without a
// transport is skipped, since nothing could be addressed to it.
std::optional<ReceiverApp> findMediaReceiver(const JsonValue &status)
{
    for (const JsonValue app : status["applications"].elements()) {
        if (app["appId"].toString() != cast::mediaReceiverAppId)
            continue;
        ReceiverApp found{app["transportId"].toString(), app["sessionId"].toString()};
        if (!found.transportId.isEmpty())
            return found;
    }
    return std::nullopt;
}

// Non-finite, zero or negative seconds give 0; 2.5 becomes 2500, and values past 1e12 s stop at
// 1e15 ms, well inside qint64.
qint64 secondsToMs(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    // Far beyond any media; keeps the conversion defined for hostile values.
    constexpr double maxSeconds = 1e12;
    return static_cast<qint64>(std::llround(std::min(seconds, maxSeconds) * 1000.0));
}

// Builds a user-facing message for any reply that is not the expected one; device-supplied reasons
// and unknown type names are cut to 64 characters.
QString replyError(const CastInbound &reply)
{
    const QString &type = reply.type;
    if (type == QLatin1String("LOAD_FAILED")) {
        const JsonValue code = reply.payload["detailedErrorCode"];
        return code.isNumber() ? QObject::tr("the device could not play this stream (error %1)").arg(code.toInt())
                               : QObject::tr("the device could not play this stream");
    }
    if (type == QLatin1String("LOAD_CANCELLED"))
        return QObject::tr("the load was cancelled by another one");
    if (type == QLatin1String("INVALID_PLAYER_STATE"))
        return QObject::tr("the device's player cannot do that now");
    if (type == QLatin1String("INVALID_REQUEST")) {
        const QString reason = reply.payload["reason"].toString();
        return reason.isEmpty() ? QObject::tr("the device rejected the request")
                                : QObject::tr("the device rejected the request (%1)").arg(reason.left(64));
    }
    return QObject::tr("unexpected answer from the device (%1)").arg(type.left(64));
}

} // namespace

CastV2Session::CastV2Session(CastDevice device, std::unique_ptr<CastMediaTransformer> transformer,
                             ProxyFactory proxyFactory)
    : m_device(std::move(device))
    , m_transformer(std::move(transformer))
    , m_proxyFactory(std::move(proxyFactory))
    , m_channel(new CastChannel(this))
{
    // Connected before start() opens the channel, so no message or loss during start is missed.
    connect(m_channel, &CastChannel::messageReceived, this, &CastV2Session::onMessage);
    connect(m_channel, &CastChannel::lost, this, &CastV2Session::lose);
}

CastV2Session::~CastV2Session()
{
    dropProxy();
}

QCoro::Task<std::unique_ptr<CastV2Session>>
CastV2Session::open(CastDevice device, std::unique_ptr<CastMediaTransformer> transformer, ProxyFactory proxyFactory)
{
    // Held in a unique_ptr across the await: if start() throws, the session is destroyed and the
    // exception goes on to the caller.
    std::unique_ptr<CastV2Session> session(
        new CastV2Session(std::move(device), std::move(transformer), std::move(proxyFactory)));
    QCoro::Task<> started = session->start();
    co_await std::move(started);
    co_return session;
}

QCoro::Task<> CastV2Session::start()
{
    qCInfo(lcCastSession) << "connecting to" << m_device.name;
    QPointer<CastV2Session> self(this);
    co_await m_channel->open(m_device.address, m_device.port);
    // open() suspends; if the session was deleted meanwhile, no member may be touched.
    if (!self)
        co_return;

    const QJsonObject getStatus = cast::typeOnly(QStringLiteral("GET_STATUS"));
    const CastInbound status = co_await m_channel->request(cast::receiverNamespace, cast::platformId, getStatus,
                                                           requestTimeout);
    if (!self)
        co_return;
    if (status.type != QLatin1String("RECEIVER_STATUS"))
        throw CastError(replyError(status));
    std::optional<ReceiverApp> app = findMediaReceiver(status.payload["status"]);

    // Launch only when no media receiver is running; LAUNCH_ERROR gets its own message, any other
    // non-status reply goes through replyError.
    if (!app) {
        const QJsonObject launch = cast::launchRequest(cast::mediaReceiverAppId);
        const CastInbound launched = co_await m_channel->request(cast::receiverNamespace, cast::platformId, launch,
                                                                 launchTimeout);
        if (!self)
            co_return;
        if (launched.type == QLatin1String("LAUNCH_ERROR")) {
            const QString reason = launched.payload["reason"].toString().left(64);
            throw CastError(reason.isEmpty() ? tr("the device refused to start the media receiver")
                                             : tr("the device refused to start the media receiver (%1)").arg(reason));
        }
        if (launched.type != QLatin1String("RECEIVER_STATUS"))
            throw CastError(replyError(launched));
        app = findMediaReceiver(launched.payload["status"]);
        if (!app)
            throw CastError(tr("the media receiver did not start on the device"));
    }

    // Until this point m_transportId is empty, so onMessage ignores every message and mediaRequest
    // refuses to send.
    m_transportId = app->transportId;
    m_appSessionId = app->sessionId;
    const QJsonObject connectApp = cast::typeOnly(QStringLiteral("CONNECT"));
    // CONNECT waits for no reply; the session counts as Connected at once.
    m_channel->send(cast::connectionNamespace, m_transportId, connectApp);
    setState(CastSessionState::Connected);
    qCInfo(lcCastSession) << "connected to the media receiver on" << m_device.name;
}

qint64 CastV2Session::positionMs() const
{
    // While Playing, adds elapsed time times the rate: an anchor of 10000 ms read 2000 ms ago at
    // rate 1.5 gives 13000. A clock that went back counts as no time; a known duration caps the
    // result, and it never goes below 0.
    qint64 position = m_anchorPositionMs;
    if (m_state == CastSessionState::Playing) {
        const qint64 elapsed = std::max<qint64>(0, Clock::nowMs() - m_anchorAtMs);
        position += static_cast<qint64>(std::llround(m_playbackRate * double(elapsed)));
    }
    if (m_durationMs > 0)
        position = std::min(position, m_durationMs);
    return std::max<qint64>(0, position);
}

CastMediaProxy &CastV2Session::ensureProxy()
{
    if (m_proxy)
        return *m_proxy;
    // The receiver reaches us on the address it was reached on; never on every interface.
    const QHostAddress local = m_channel->localAddress();
    // On any failure m_proxy stays empty, so the next load tries again.
    std::unique_ptr<CastMediaProxy> proxy = m_proxyFactory ? m_proxyFactory() : nullptr;
    if (!proxy || local.isNull() || !proxy->listen(local))
        throw CastError(tr("the media proxy could not start on %1").arg(local.toString()));
    m_proxy = std::move(proxy);
    return *m_proxy;
}

void CastV2Session::dropProxy()
{
    if (!m_proxy)
        return;
    m_proxy->close();
    m_proxy.reset();
}

QCoro::Task<> CastV2Session::mediaRequest(QJsonObject payload, Clock::Duration timeout)
{
    // Only a MEDIA_STATUS reply counts as success; every other type becomes a CastError.
    if (m_state == CastSessionState::Disconnected || m_transportId.isEmpty())
        throw CastError(tr("not connected to the device"));
    QPointer<CastV2Session> self(this);
    const CastInbound reply = co_await m_channel->request(cast::mediaNamespace, m_transportId, payload, timeout);
    if (!self)
        co_return;
    // The status itself was applied as it came in.
    if (reply.type != QLatin1String("MEDIA_STATUS"))
        throw CastError(replyError(reply));
}

qint64 CastV2Session::requireMediaSession() const
{
    if (m_state == CastSessionState::Disconnected)
        throw CastError(tr("not connected to the device"));
    // 0 means no media session; applyMediaStatus sets it back to 0 when the receiver reports none.
    if (m_mediaSessionId == 0)
        throw CastError(tr("nothing is loaded on the device"));
    return m_mediaSessionId;
}

QCoro::Task<> CastV2Session::loadMedia(CastMediaDescription media)
{
    // A load during another one returns without error: the second request is dropped, not queued.
    if (m_loadInFlight)
        co_return;
    if (m_state == CastSessionState::Disconnected)
        throw CastError(tr("not connected to the device"));
    // Also read by applyMediaStatus, which keeps an IDLE status from ending the state while this
    // is set.
    m_loadInFlight = true;
    QPointer<CastV2Session> self(this);
    try {
        CastMediaProxy &proxy = ensureProxy();
        // The receiver leaves the previous item behind for this one.
        proxy.clearRegistrations();
        const CastLoadTarget target = m_transformer->transform(media, proxy);
        const QJsonObject load = cast::loadRequest(media, target);
        qCInfo(lcCastSession) << "loading" << target.contentType << "on" << m_device.name;
        // Set before the request, so statuses that arrive during the load start from Loading.
        setState(CastSessionState::Loading);
        co_await mediaRequest(load, firstStatusTimeout);
    } catch (...) {
        // Whatever failed, the next load must not be ignored as if this one were still running.
        if (self) {
            m_loadInFlight = false;
            if (m_state == CastSessionState::Loading)
                setState(CastSessionState::Idle);
        }
        throw;
    }
    if (self)
        m_loadInFlight = false;
}

QCoro::Task<> CastV2Session::play()
{
    // requireMediaSession throws before anything is sent.
    const QJsonObject command = cast::mediaCommand(QStringLiteral("PLAY"), requireMediaSession());
    co_await mediaRequest(command, requestTimeout);
}

QCoro::Task<> CastV2Session::pause()
{
    const QJsonObject command = cast::mediaCommand(QStringLiteral("PAUSE"), requireMediaSession());
    co_await mediaRequest(command, requestTimeout);
}

QCoro::Task<> CastV2Session::seek(qint64 positionMs)
{
    // Resumes unless Paused, so a seek from Buffering or Idle plays on; 90500 ms is sent as 90.5
    // s, and a negative position as 0.
    const bool resumePlaying = m_state != CastSessionState::Paused;
    const QJsonObject command = cast::seekRequest(requireMediaSession(),
                                                  double(std::max<qint64>(0, positionMs)) / 1000.0, resumePlaying);
    co_await mediaRequest(command, requestTimeout);
}

QCoro::Task<> CastV2Session::stop()
{
    if (m_state == CastSessionState::Disconnected)
        throw CastError(tr("not connected to the device"));
    QPointer<CastV2Session> self(this);
    // STOP only when a media session exists; if it fails, the exception skips clearing the
    // registrations.
    if (m_mediaSessionId != 0) {
        const QJsonObject command = cast::mediaCommand(QStringLiteral("STOP"), m_mediaSessionId);
        co_await mediaRequest(command, requestTimeout);
    }
    if (self && m_proxy)
        m_proxy->clearRegistrations();
}

QCoro::Task<> CastV2Session::disconnect()
{
    // Already disconnected: only the proxy is let go.
    if (m_state == CastSessionState::Disconnected) {
        dropProxy();
        co_return;
    }
    const QJsonObject close = cast::typeOnly(QStringLiteral("CLOSE"));
    // CLOSE goes to the app's transport when one is known and always to the platform.
    if (!m_transportId.isEmpty())
        m_channel->send(cast::connectionNamespace, m_transportId, close);
    m_channel->send(cast::connectionNamespace, cast::platformId, close);
    m_channel->close();
    dropProxy();
    delete m_positionTicker;
    m_mediaSessionId = 0;
    setState(CastSessionState::Disconnected);
    qCInfo(lcCastSession) << "disconnected from" << m_device.name;
}

void CastV2Session::lose(const QString &reason)
{
    // Reached from the channel's lost signal or from a status; the early return makes repeated
    // reports harmless. Unlike disconnect, nothing is sent.
    if (m_state == CastSessionState::Disconnected)
        return;
    qCInfo(lcCastSession) << "session with" << m_device.name << "ended:" << reason;
    m_channel->close();
    dropProxy();
    delete m_positionTicker;
    m_mediaSessionId = 0;
    setState(CastSessionState::Disconnected);
}

void CastV2Session::onMessage(const CastInbound &message)
{
    if (m_state == CastSessionState::Disconnected || m_transportId.isEmpty())
        return;
    if (message.nameSpace == cast::connectionNamespace) {
        // Only a CLOSE from the receiver app's own transport ends the session.
        if (message.type == QLatin1String("CLOSE") && message.sourceId == m_transportId)
            lose(tr("the media receiver closed the session"));
        return;
    }
    if (message.nameSpace == cast::receiverNamespace && message.type == QLatin1String("RECEIVER_STATUS")) {
        onReceiverStatus(message.payload["status"]);
        return;
    }
    if (message.nameSpace == cast::mediaNamespace && message.type == QLatin1String("MEDIA_STATUS")
        && message.sourceId == m_transportId)
        applyMediaStatus(message.payload["status"]);
}

void CastV2Session::onReceiverStatus(const JsonValue &status)
{
    // Volume changes and the like come as statuses too; only the app's disappearance matters.
    if (!status.isObject())
        return;
    const std::optional<ReceiverApp> app = findMediaReceiver(status);
    // A missing app or a different transportId means the receiver app this session spoke to has
    // gone.
    if (!app || app->transportId != m_transportId)
        lose(tr("the media receiver is no longer running"));
}

void CastV2Session::applyMediaStatus(const JsonValue &statuses)
{
    if (!statuses.isArray())
        return;
    // With an empty list, the anchor is frozen at the extrapolated position before the state
    // leaves Playing, since positionMs extrapolates only while Playing.
    if (statuses.size() == 0) {
        // No media session any more (stopped, or ended by the receiver).
        if (m_mediaSessionId != 0) {
            m_mediaSessionId = 0;
            m_anchorPositionMs = positionMs();
            setState(CastSessionState::Idle);
        }
        return;
    }
    JsonValue entry;
    // The first object is taken, and an entry whose mediaSessionId equals the current one replaces
    // it.
    for (const JsonValue candidate : statuses.elements()) {
        if (!candidate.isObject())
            continue;
        if (entry.isUndefined() || candidate["mediaSessionId"].toInt() == m_mediaSessionId)
            entry = candidate;
    }
    if (entry.isUndefined())
        return;

    // Only a positive id is adopted; otherwise the previous id stays.
    if (const qint64 id = entry["mediaSessionId"].toInt(0); id > 0)
        m_mediaSessionId = id;
    const JsonValue media = entry["media"];
    if (media.isObject() && media["duration"].isNumber()) {
        const qint64 duration = secondsToMs(media["duration"].toDouble());
        // durationChanged is emitted only on a real change.
        if (duration != m_durationMs) {
            m_durationMs = duration;
            Q_EMIT durationChanged(m_durationMs);
        }
    }

    // An unknown playerState keeps the current state; an extended LOADING overrides whatever was
    // chosen.
    CastSessionState next = m_state;
    const QString playerState = entry["playerState"].toString();
    if (playerState == QLatin1String("PLAYING"))
        next = CastSessionState::Playing;
    else if (playerState == QLatin1String("PAUSED"))
        next = CastSessionState::Paused;
    else if (playerState == QLatin1String("BUFFERING"))
        next = CastSessionState::Buffering;
    else if (playerState == QLatin1String("IDLE"))
        next = CastSessionState::Idle;
    if (entry["extendedStatus"]["playerState"].toString() == QLatin1String("LOADING"))
        next = CastSessionState::Loading;
    // The item a load replaces ends as IDLE (INTERRUPTED): not the end of anything we play.
    if (m_loadInFlight && next == CastSessionState::Idle)
        next = m_state;

    const JsonValue rate = entry["playbackRate"];
    const double playbackRate = rate.isNumber() ? rate.toDouble() : 1.0;
    // A rate that is not finite or lies outside 0 to 16 is treated as 1.0.
    m_playbackRate = std::isfinite(playbackRate) && playbackRate >= 0 && playbackRate <= 16 ? playbackRate : 1.0;
    if (entry["currentTime"].isNumber())
        m_anchorPositionMs = secondsToMs(entry["currentTime"].toDouble());
    // Each status restarts the anchor's clock, so extrapolation counts from now.
    m_anchorAtMs = Clock::nowMs();

    // The state is set before the position is emitted, so positionMs already sees the new state.
    setState(next);
    Q_EMIT positionChanged(positionMs());
    updatePositionTicker();
}

void CastV2Session::updatePositionTicker()
{
    // Leaving Playing stops the ticker; while Playing at most one runs.
    if (m_state != CastSessionState::Playing) {
        delete m_positionTicker;
        return;
    }
    if (m_positionTicker)
        return;
    m_positionTicker = Clock::startTimer(this, positionTick, [this] {
        // deleteLater, as this runs inside the timer's own callback; the next tick is armed afresh
        // by updatePositionTicker.
        m_positionTicker->deleteLater();
        m_positionTicker = nullptr;
        Q_EMIT positionChanged(positionMs());
        updatePositionTicker();
    });
}

void CastV2Session::setState(CastSessionState state)
{
    // Emits only on a real change, so repeated statuses with the same state stay silent.
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

} // namespace calyra
