/*
 * Sends the local player's queue to a cast receiver and drives it. Discovery fills the device
 * list; connect opens a session, subscribes to its state, position and duration, stores the device
 * and, when the local player has an item, pauses it and casts from that item's place in the queue.
 * Each queue item is loaded by a track-id stream address after a probe of its content type picks
 * HLS or MP4. An Idle report from the receiver schedules a delayed advance; stopCasting hands
 * playback back to the local player and disconnect resets the state. Changes go through setState,
 * which replaces the whole state and emits stateChanged.
 */
#include "features/cast/google_cast_controller.h"

#include "core/api/base_url.h"
#include "core/api/http_client.h"
#include "core/api/http_client_provider.h"
#include "core/api/http_failure.h"
#include "core/audio/calyra_audio_handler.h"
#include "core/cast/cast_error.h"
#include "core/cast/cast_session.h"
#include "core/settings/settings_repository.h"
#include "core/utils/clock.h"
#include "core/utils/media_urls.h"
#include "features/cast/stored_cast_device.h"

#include <QCoreApplication>

#include <exception>

namespace calyra {

namespace {

// Read when the error happens, so a translator installed later applies.
struct Text
{
    // Gives Text::tr the translation context "GoogleCastController", so these strings translate
    // under that class's name.
    Q_DECLARE_TR_FUNCTIONS(GoogleCastController)
};

// The text shown after an error's prefix.
QString describe(const std::exception_ptr &error)
{
    // Rethrows the stored exception to sort it by type: cast and HTTP failures give their own
    // message, other standard exceptions their what() text, anything else a translated fallback.
    try {
        std::rethrow_exception(error);
    } catch (const CastError &e) {
        return e.message();
    } catch (const HttpFailure &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return Text::tr("erreur inconnue");
    }
}

// Not awaited by its caller; a store that cannot write keeps the previous device.
QCoro::Task<> storeLastDevice(SettingsRepository *settings, QString json)
{
    // The JSON is taken by value, so it lives in the coroutine frame for as long as the write is
    // pending.
    try {
        co_await settings->setCastLastDevice(std::move(json));
    } catch (...) {
    }
}

std::optional<QUrl> artUrlForItem(const QString &base, const MediaItem &item)
{
    // A cover file given as a non-empty string takes precedence and is passed with the server base
    // to coverUrl; any other type or an empty string falls back to the item's artUri.
    const QVariant coverFile = item.extras.value(QStringLiteral("coverFile"));
    if (coverFile.typeId() == QMetaType::QString && !coverFile.toString().isEmpty())
        return QUrl(coverUrl(base, coverFile.toString()));
    return item.artUri;
}

CastHeaders toCastHeaders(const QMap<QString, QString> &headers)
{
    CastHeaders list;
    // Each pair is UTF-8 encoded in the map's key order, so the list comes out sorted by key.
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        list.append({it.key().toUtf8(), it.value().toUtf8()});
    return list;
}

} // namespace

GoogleCastController::GoogleCastController(std::unique_ptr<CastService> service, CalyraAudioHandler &handler,
                                           SettingsRepository &settings, HttpClientProvider &clients, QObject *parent)
    : QObject(parent)
    , m_service(std::move(service))
    , m_handler(handler)
    , m_settings(settings)
    , m_clients(clients)
{
    // Only the name is read here, so the last device is known before any discovery or connection.
    m_state.lastDeviceName = storedDeviceName();
}

GoogleCastController::~GoogleCastController()
{
    // Cancels the auto-advance timer and drops the signal connections; an open session gets no
    // disconnect call here.
    dispose();
}

void GoogleCastController::setState(GoogleCastState state)
{
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

std::optional<QString> GoogleCastController::storedDeviceName() const
{
    // Shares the stored-device decoding with reconnectLastDevice; a record that does not decode
    // gives no name.
    const std::optional<CastDevice> device = readStoredCastDevice(m_settings.castLastDevice().value_or(QString()));
    return device ? std::optional<QString>(device->name) : std::nullopt;
}

void GoogleCastController::persistLastDevice(const CastDevice &device)
{
    // The returned task is held only in this local and never awaited, so connect does not wait for
    // the write.
    auto storing = storeLastDevice(&m_settings, storedCastDeviceJson(device));
}

// Discovery

void GoogleCastController::startDiscovery()
{
    // Calls while a scan runs are ignored, so the device list is not cleared in the middle of a
    // scan.
    if (m_state.discovering)
        return;
    // Each handler below compares against this value, so it acts only while no later start or stop
    // has bumped the counter.
    const quint64 generation = ++m_discoveryGeneration;
    // The list is emptied and any old error cleared before the service starts, so devices from an
    // earlier scan do not show during this one.
    setState(m_state.copyWith({.devices = CastDeviceList{}, .discovering = true, .clearError = true}));

    // Old connections go before new ones are made, so each service signal reaches only one
    // handler.
    cancelDiscoverySubscription();
    const auto current = [this, generation] { return generation == m_discoveryGeneration; };
    m_discoverySubscription = {
        QObject::connect(m_service.get(), &CastService::devicesChanged, this,
                         [this, current](const CastDeviceList &devices) {
                             if (current())
                                 setState(m_state.copyWith({.devices = devices}));
                         }),
        QObject::connect(m_service.get(), &CastService::discoveryFailed, this,
                         [this, current](const QString &error) {
                             if (current())
                                 setState(m_state.copyWith(
                                     {.discovering = false, .error = Text::tr("Erreur de découverte: %1").arg(error)}));
                         }),
        QObject::connect(m_service.get(), &CastService::discoveryFinished, this,
                         [this, current] {
                             if (current())
                                 setState(m_state.copyWith({.discovering = false}));
                         }),
    };
    // A synchronous throw ends the scan at once with the error; the connections stay until the
    // next start or stop.
    try {
        m_service->startDiscovery();
    } catch (...) {
        const QString error = describe(std::current_exception());
        setState(m_state.copyWith({.discovering = false, .error = Text::tr("Erreur: %1").arg(error)}));
    }
}

void GoogleCastController::stopDiscovery()
{
    // Bumping first makes any handler that still fires ignore its signal.
    ++m_discoveryGeneration;
    cancelDiscoverySubscription();
    // A failure to stop the service is ignored; the controller's flag is reset either way.
    try {
        m_service->stopDiscovery();
    } catch (...) {
    }
    if (m_state.discovering)
        setState(m_state.copyWith({.discovering = false}));
}

void GoogleCastController::cancelDiscoverySubscription()
{
    // std::as_const keeps the range loop from detaching the QList.
    for (const QMetaObject::Connection &connection : std::as_const(m_discoverySubscription))
        QObject::disconnect(connection);
    m_discoverySubscription.clear();
}

// Session

QCoro::Task<> GoogleCastController::connect(CastDevice device)
{
    // A second connect while one is opening is ignored, not queued.
    if (m_state.connecting)
        co_return;
    // After each await, self tells whether the controller was destroyed meanwhile, so the
    // coroutine stops without touching its members.
    QPointer<GoogleCastController> self(this);
    setState(m_state.copyWith({.connecting = true, .clearError = true}));

    std::exception_ptr failure;
    try {
        QCoro::Task<std::unique_ptr<CastSession>> connecting = m_service->connectTo(device);
        std::unique_ptr<CastSession> opened = co_await std::move(connecting);
        if (!self)
            co_return;
        // Subscriptions to the previous session are dropped before m_session takes the new one, so
        // its late signals cannot change the state.
        cancelSessionSubscriptions();
        m_session.reset(opened.release());
        CastSession *session = m_session.get();
        m_sessionSubscriptions = {
            QObject::connect(session, &CastSession::stateChanged, this, &GoogleCastController::onSessionState),
            QObject::connect(session, &CastSession::positionChanged, this,
                             [this](qint64 positionMs) { setState(m_state.copyWith({.positionMs = positionMs})); }),
            QObject::connect(session, &CastSession::durationChanged, this,
                             [this](qint64 durationMs) { setState(m_state.copyWith({.durationMs = durationMs})); }),
        };
        // casting stays false until an item is loaded; the session's current state is copied in
        // because the subscriptions only report later changes.
        setState(m_state.copyWith({.connecting = false,
                                   .connected = true,
                                   .casting = false,
                                   .deviceName = device.name,
                                   .sessionState = session->state(),
                                   .clearError = true}));
        persistLastDevice(device);
        // Casting starts at once only when the local player has an item; a failure there is
        // reported with the connection message below.
        if (m_handler.mediaItem()) {
            co_await castCurrentOrThrow();
            if (!self)
                co_return;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The error is written only while the controller exists; the message names the device and the
    // described cause.
    if (failure && self) {
        setState(
            m_state.copyWith({.connecting = false,
                              .connected = false,
                              .error = Text::tr("Connexion impossible à %1: %2").arg(device.name, describe(failure))}));
    }
}

// Reads the stored device afresh, so the device saved by the last successful connect is the one
// tried; without one, the state is left untouched.
QCoro::Task<bool> GoogleCastController::reconnectLastDevice()
{
    const std::optional<CastDevice> device = readStoredCastDevice(m_settings.castLastDevice().value_or(QString()));
    if (!device)
        co_return false;
    QPointer<GoogleCastController> self(this);
    co_await connect(*device);
    // True only when the controller survived and the connect ended connected; a casting failure
    // after the session opened also gives false, since the catch clears connected.
    co_return self &&m_state.connected;
}

void GoogleCastController::onSessionState(CastSessionState state)
{
    // Reports that arrive once m_session is empty are ignored.
    if (!m_session)
        return;
    // Buffering counts as playing, so isPlaying stays true across a rebuffer.
    const bool playing = state == CastSessionState::Playing || state == CastSessionState::Buffering;
    setState(m_state.copyWith({.isPlaying = playing, .sessionState = state}));
    // An Idle report schedules the delayed advance to the next item; other states leave an already
    // scheduled advance as it is.
    if (state == CastSessionState::Idle)
        scheduleAutoAdvance();
}

void GoogleCastController::cancelSessionSubscriptions()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_sessionSubscriptions))
        QObject::disconnect(connection);
    m_sessionSubscriptions.clear();
}

// Casting the queue

QCoro::Task<> GoogleCastController::castCurrent()
{
    try {
        // Errors are swallowed here; connect calls castCurrentOrThrow instead so that failures
        // reach its message.
        co_await castCurrentOrThrow();
    } catch (...) {
    }
}

QCoro::Task<> GoogleCastController::castCurrentOrThrow()
{
    // Nothing is cast without both a session and a current local item.
    const std::optional<MediaItem> current = m_handler.mediaItem();
    if (!m_session || !current)
        co_return;
    QPointer<GoogleCastController> self(this);
    // The queue, index and repeat mode are snapshotted, so later changes to the local queue do not
    // reach the cast until the next castCurrent.
    m_castQueue = m_handler.queue();
    m_castIndex = 0;
    // The current item is found by id; one not in the queue starts the cast at index 0. E.g. queue
    // [a, b, c] with b current gives index 1.
    for (int i = 0; i < m_castQueue.size(); ++i) {
        if (m_castQueue[i].id == current->id) {
            m_castIndex = i;
            break;
        }
    }
    m_castRepeatMode = m_handler.playbackState().repeatMode;
    // The receiver's last position, not the local player's: a fresh receiver starts at 0.
    m_pendingStartMs = m_state.positionMs > 0 ? std::optional<qint64>(m_state.positionMs) : std::nullopt;
    // The local player pauses before the receiver loads, so the two do not play at the same time.
    co_await m_handler.pause();
    if (!self)
        co_return;
    co_await loadQueueItem(m_castIndex);
}

QCoro::Task<> GoogleCastController::loadQueueItem(int index)
{
    // An empty queue or an index out of range is ignored; advance wraps its target before calling.
    if (!m_session || m_castQueue.isEmpty() || index < 0 || index >= m_castQueue.size())
        co_return;
    QPointer<GoogleCastController> self(this);
    // The raw pointer is kept to tell after the probe whether m_session still holds the same
    // session.
    CastSession *session = m_session.get();
    m_castIndex = index;
    // Arming the queue enables skips and auto-advance; a scheduled advance is cancelled so it
    // cannot fire during this load.
    m_queueArmed = true;
    cancelAutoAdvance();
    // Copied because m_castQueue may be reassigned while the probe is awaited.
    const MediaItem item = m_castQueue[index];

    std::exception_ptr failure;
    try {
        const QString base = normalizeBaseUrl(m_settings.serverUrl());
        // The cast always streams by track id.
        const QString url = streamUrl(base, item.id);
        // The same headers go with the probe and with the media description given to the receiver.
        const CastHeaders headers = toCastHeaders(
            mediaRequestHeaders(m_settings.serverUrl(), m_settings.authToken(), url));
        const DetectedType detected = co_await detectMediaType(QUrl(url), headers);
        // A session closed or replaced meanwhile gets nothing.
        if (!self || m_session.get() != session)
            co_return;

        CastMediaDescription media;
        media.url = QUrl(url);
        media.type = detected.type;
        media.headers = headers;
        media.title = item.title;
        media.imageUrl = artUrlForItem(base, item).value_or(QUrl());
        // The pending start position is used once and then cleared, so later items start from the
        // beginning.
        media.startPositionMs = m_pendingStartMs;
        media.durationMs = item.duration ? std::optional<qint64>(item.duration->count()) : std::nullopt;
        media.streamContentType = detected.contentType;
        m_pendingStartMs.reset();

        // isPlaying is cleared and Loading shown until the session reports its own state.
        setState(m_state.copyWith(
            {.casting = true, .isPlaying = false, .sessionState = CastSessionState::Loading, .clearError = true}));
        co_await session->loadMedia(std::move(media));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self) {
        // A failed load disarms the queue, so skips and auto-advance do nothing until the next
        // load begins.
        m_queueArmed = false;
        setState(m_state.copyWith(
            {.casting = false,
             .error = Text::tr("Échec de lecture sur %1: %2").arg(m_state.deviceNameText(), describe(failure))}));
    }
}

QCoro::Task<GoogleCastController::DetectedType> GoogleCastController::detectMediaType(QUrl url, CastHeaders headers)
{
    // A failed probe returns this value untouched: no content type and DetectedType's default
    // media type.
    DetectedType detected;
    try {
        const std::shared_ptr<HttpClient> client = m_clients.client();
        HttpRequest request = client->newRequest("GET", url.toString(QUrl::FullyEncoded));
        request.headers = headers;
        request.responseType = HttpRequest::ResponseType::Bytes;
        // peek is given kFirstChunkWait as its wait; only the content-type header of its response
        // is read.
        const HttpResponse response = co_await client->peek(std::move(request), kFirstChunkWait);
        detected.contentType = QString::fromUtf8(response.header("content-type")).toLower();
    } catch (...) {
        co_return detected;
    }
    // Reached only after a successful probe. HLS is picked when the content type contains mpegurl
    // or the address contains .m3u8: application/vnd.apple.mpegurl gives Hls, audio/mpeg gives
    // Mp4.
    const bool hls = detected.contentType.contains(QLatin1String("mpegurl"))
        || url.toString().toLower().contains(QLatin1String(".m3u8"));
    detected.type = hls ? CastMediaType::Hls : CastMediaType::Mp4;
    co_return detected;
}

QCoro::Task<> GoogleCastController::skipToNext()
{
    // Returns advance's task directly, so this function is no coroutine of its own.
    return advance(+1);
}

QCoro::Task<> GoogleCastController::skipToPrevious()
{
    return advance(-1);
}

QCoro::Task<> GoogleCastController::advance(int delta)
{
    // Skips need a session and an armed queue, so they do nothing before the first load, after a
    // failed load and after stopCasting.
    if (!m_session || !m_queueArmed || m_castQueue.isEmpty())
        co_return;
    // A skip always starts its target from the beginning.
    m_pendingStartMs.reset();
    const int count = int(m_castQueue.size());
    int target = m_castIndex + delta;
    // Past either end only repeat-all goes on, wrapping around. With a count of 3: index 2 plus 1
    // gives 3, wrapped to 0; index 0 minus 1 gives -1, and ((-1 % 3) + 3) % 3 = 2.
    if (target < 0 || target >= count) {
        // Repeat one is not honoured on the receiver; shuffle is not used either.
        if (m_castRepeatMode != RepeatMode::All)
            co_return;
        target = ((target % count) + count) % count;
    }
    co_await loadQueueItem(target);
}

void GoogleCastController::scheduleAutoAdvance()
{
    cancelAutoAdvance();
    // The handle is kept so a new load, stopCasting or disconnect can cancel the timer before it
    // fires.
    m_autoAdvance = Clock::startTimer(this, kAutoAdvanceDelay, [this] {
        // The handle is released first, then the queue and session are checked again when the
        // timer fires; the advance task is not awaited.
        cancelAutoAdvance();
        if (m_queueArmed && m_session) {
            auto advancing = advance(+1);
        }
    });
}

void GoogleCastController::cancelAutoAdvance()
{
    if (!m_autoAdvance)
        return;
    // deleteLater rather than delete, because this also runs from inside the timer's own callback.
    m_autoAdvance->stop();
    m_autoAdvance->deleteLater();
    m_autoAdvance = nullptr;
}

// Transport

QCoro::Task<> GoogleCastController::play()
{
    if (!m_session)
        co_return;
    // Transport errors are swallowed; the playing flag follows the session's own state reports.
    try {
        co_await m_session->play();
    } catch (...) {
    }
}

QCoro::Task<> GoogleCastController::pause()
{
    if (!m_session)
        co_return;
    try {
        co_await m_session->pause();
    } catch (...) {
    }
}

QCoro::Task<> GoogleCastController::seek(std::chrono::milliseconds position)
{
    if (!m_session)
        co_return;
    QPointer<GoogleCastController> self(this);
    // The position is written only after the receiver accepted the seek, and only while the
    // controller exists.
    bool done = false;
    try {
        co_await m_session->seek(position.count());
        done = true;
    } catch (...) {
    }
    if (done && self)
        setState(m_state.copyWith({.positionMs = position.count()}));
}

QCoro::Task<> GoogleCastController::stopCasting()
{
    if (!m_session)
        co_return;
    QPointer<GoogleCastController> self(this);
    CalyraAudioHandler *handler = &m_handler;
    cancelAutoAdvance();
    m_queueArmed = false;
    // Taken before the await, so the local player resumes where the receiver was when the stop was
    // asked for.
    const qint64 positionMs = m_state.positionMs;
    try {
        co_await m_session->stop();
    } catch (...) {
    }
    if (!self)
        co_return;
    // The local player resumes its own current item: skips made on the receiver do not move it.
    if (handler->mediaItem()) {
        try {
            // A zero position skips the seek, and the local player plays from where it already is.
            if (positionMs > 0)
                co_await handler->seek(std::chrono::milliseconds(positionMs));
            co_await handler->play();
        } catch (...) {
        }
        if (!self)
            co_return;
    }
    // The session stays open and shows Connected; isPlaying now stands for the resumed local
    // player.
    setState(m_state.copyWith({.casting = false, .isPlaying = true, .sessionState = CastSessionState::Connected}));
}

QCoro::Task<> GoogleCastController::disconnect()
{
    QPointer<GoogleCastController> self(this);
    cancelAutoAdvance();
    m_queueArmed = false;
    // Discovery and every subscription are stopped before the awaited call, so nothing changes the
    // state while it runs.
    stopDiscovery();
    cancelSessionSubscriptions();
    // Moved out first, so m_session is already empty while the disconnect is awaited and other
    // calls see no session.
    SessionPtr session = std::move(m_session);
    if (session) {
        try {
            co_await session->disconnect();
        } catch (...) {
        }
    }
    if (!self)
        co_return;
    // Local playback is not resumed.
    m_castQueue.clear();
    m_castIndex = 0;
    // A fresh state keeps only the stored device's name; errors, the device list and the playback
    // fields all reset.
    GoogleCastState initial;
    initial.lastDeviceName = storedDeviceName();
    setState(std::move(initial));
}

void GoogleCastController::dispose()
{
    // Only timers and connections; the session, the cast queue and the state are left as they are.
    cancelAutoAdvance();
    cancelDiscoverySubscription();
    cancelSessionSubscriptions();
}

} // namespace calyra
