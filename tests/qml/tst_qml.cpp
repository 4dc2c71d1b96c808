// Qt Quick Test runner: every tst_*.qml beside this file is a case. The set-up below gives them a
// composition root against a fake server on 127.0.0.1, installed as the App singleton, and two
// scripting singletons from `import Calyra.Test`: TestServer (answers and request log) and
// TestApp (session, clock, browser launches).
#include "app/app_bridge.h"
#include "app/composition_root.h"
#include "core/api/http_client_provider.h"
#include "core/audio/calyra_audio_handler.h"
#include "core/platform/desktop_color_scheme.h"
#include "core/session/session_state.h"
#include "core/settings/settings_keys.h"
#include "core/update/update_service.h"
#include "core/utils/clock.h"
#include "features/auth/sso_controller.h"
#include "features/bootstrap/bootstrap_provider.h"
#include "features/cast/google_cast_controller.h"
#include "features/cast/stored_cast_device.h"
#include "support/await.h"
#include "support/fake_audio_backend.h"
#include "support/fake_cast.h"
#include "support/fake_server.h"
#include "support/test_settings.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QJSValue>
#include <QJsonDocument>
#include <QJsonValue>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(Calyra_AppPlugin)

using namespace calyra;
using namespace calyra::test;

namespace {

// A JavaScript value handed over from QML arrives wrapped in a QJSValue.
QJsonValue jsonOf(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return QJsonValue::fromVariant(value.value<QJSValue>().toVariant());
    return QJsonValue::fromVariant(value);
}

// The desktop's colour preference as the cases set it.
class ScriptedColorScheme : public DesktopColorScheme
{
public:
    [[nodiscard]] Preference preference() const override { return m_preference; }
    void setPreference(Preference preference)
    {
        m_preference = preference;
        Q_EMIT preferenceChanged();
    }

private:
    Preference m_preference = Preference::None;
};

} // namespace

// Scripts the fake server's answers from QML. Paths answer any method.
class TestServerScript : public QObject
{
    Q_OBJECT
    /// "http://127.0.0.1:<port>".
    Q_PROPERTY(QString baseUrl READ baseUrl CONSTANT)

public:
    explicit TestServerScript(FakeServer &server)
        : m_server(server)
    {
    }

    [[nodiscard]] QString baseUrl() const { return m_server.baseUrl(); }

    // {"ok": true, "data": data}, after delayMs real milliseconds.
    Q_INVOKABLE void envelope(const QString &path, const QVariant &data, int delayMs = 0)
    {
        m_server.on("*", path, FakeResponse::envelope(jsonOf(data)).withDelay(delayMs));
    }
    // Any JSON body as it is, with a status.
    Q_INVOKABLE void json(const QString &path, const QVariant &body, int status = 200)
    {
        m_server.on("*", path, FakeResponse::json(jsonOf(body), status));
    }
    // An empty answer with status `code`, after delayMs real milliseconds.
    Q_INVOKABLE void status(const QString &path, int code, int delayMs = 0)
    {
        m_server.on("*", path, FakeResponse::status(code).withDelay(delayMs));
    }
    // A PNG picture of one colour, after delayMs real milliseconds.
    Q_INVOKABLE void picture(const QString &path, int width, int height, const QColor &color, int delayMs = 0)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(color);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        m_server.on("*", path, FakeResponse::text(png, 200, "image/png").withDelay(delayMs));
    }
    // "close": the connection closes without an answer; "hang": no answer ever.
    Q_INVOKABLE void fault(const QString &path, const QString &kind)
    {
        const auto fault = kind == QLatin1String("hang") ? FakeResponse::Fault::NoAnswer
                                                         : FakeResponse::Fault::CloseWithoutAnswer;
        m_server.on("*", path, FakeResponse().withFault(fault));
    }
    Q_INVOKABLE int count(const QString &path) const { return m_server.count("*", path); }
    // Requests to any path since the last reset.
    Q_INVOKABLE int total() const { return int(m_server.requests().size()); }
    // Each request to `path`: method, path, query (a map), bearer token and JSON body.
    Q_INVOKABLE QVariantList requests(const QString &path) const
    {
        QVariantList list;
        for (const RecordedRequest &request : m_server.requests("*", path)) {
            QVariantMap query;
            for (const auto &[key, value] : request.query.queryItems(QUrl::FullyDecoded))
                query.insert(key, value);
            list.append(QVariantMap{{QStringLiteral("method"), QString::fromLatin1(request.method)},
                                    {QStringLiteral("path"), request.path},
                                    {QStringLiteral("query"), query},
                                    {QStringLiteral("token"), QString::fromLatin1(request.bearerToken())},
                                    {QStringLiteral("body"), request.jsonBody().toVariant()}});
        }
        return list;
    }
    // Closes every open connection, answered or not, and listens again on the same port.
    Q_INVOKABLE void dropConnections()
    {
        const quint16 port = m_server.port();
        m_server.close();
        if (!m_server.listen(port))
            qFatal("fake server did not listen again");
    }
    // Forgets every scripted answer and the request log.
    Q_INVOKABLE void reset()
    {
        m_server.clearRoutes();
        m_server.clearLog();
    }

private:
    FakeServer &m_server;
};

// The run's state that QML cases set up and inspect.
class TestAppScript : public QObject
{
    Q_OBJECT
    /// Addresses handed to the browser, oldest first.
    Q_PROPERTY(QStringList launchedUrls READ launchedUrls NOTIFY launchedUrlsChanged)
    /// Where screenshots go (CALYRA_SCREENSHOT_DIR); empty when none are wanted.
    Q_PROPERTY(QString screenshotDir READ screenshotDir CONSTANT)

public:
    TestAppScript(CompositionRoot &root, TestSettings &settings, CalyraAudioHandler &audio)
        : m_root(root)
        , m_settings(settings)
        , m_audio(audio)
    {
        m_root.ssoProvider().setBrowserLauncher([this](const QUrl &url) {
            m_launched.append(url.toString());
            Q_EMIT launchedUrlsChanged();
            return true;
        });
    }

    [[nodiscard]] QStringList launchedUrls() const { return m_launched; }
    [[nodiscard]] static QString screenshotDir() { return qEnvironmentVariable("CALYRA_SCREENSHOT_DIR"); }

    // Each of these returns after the router's restart, if any, so that a case starts settled.
    Q_INVOKABLE void signIn(const QString &access = QStringLiteral("test-access"))
    {
        m_settings.signIn(access, QStringLiteral("test-refresh"));
        m_root.sessionState().invalidateAuthToken();
        m_root.sessionState().setRequireLogin(false);
        settle();
    }
    Q_INVOKABLE void signOut()
    {
        await(m_settings.repository->clearAuthSession());
        m_root.sessionState().invalidateAuthToken();
        settle();
    }
    Q_INVOKABLE void setRequireLogin(bool value)
    {
        m_root.sessionState().setRequireLogin(value);
        settle();
    }
    Q_INVOKABLE void setServerUrl(const QString &url)
    {
        await(m_settings.repository->setServerUrl(url));
        m_root.dioProvider().invalidate();
    }
    // Fetches the bootstrap again, as a completed sign-in does.
    Q_INVOKABLE void invalidateBootstrap() { m_root.bootstrapProvider().invalidate(); }
    // Fetches the bootstrap again and returns once the result (value or failure) is in.
    Q_INVOKABLE void refreshBootstrap()
    {
        try {
            await(m_root.bootstrapProvider().bootstrap().refresh());
        } catch (...) {
            // The failure is the source's new state.
        }
    }
    Q_INVOKABLE void resetSso()
    {
        m_root.ssoProvider().reset();
        m_launched.clear();
        Q_EMIT launchedUrlsChanged();
    }
    // Makes the named tracks the queue, the first one current; an empty list leaves no current item.
    // Each track has `coverFile` as its cover when one is given; `startIndex` picks the current
    // one. The engine is a fake one that loads at once.
    Q_INVOKABLE void loadQueue(const QStringList &titles, const QString &coverFile = QString(), int startIndex = 0)
    {
        QList<MediaItem> items;
        QStringList urls;
        for (const QString &title : titles) {
            MediaItem item;
            item.id = title.toLower();
            item.title = title;
            item.artist = QStringLiteral("Artiste");
            if (!coverFile.isEmpty())
                item.extras.insert(QStringLiteral("coverFile"), coverFile);
            items.append(item);
            urls.append(QStringLiteral("http://127.0.0.1:9/stream/") + item.id);
        }
        try {
            await(m_audio.loadQueue(items, urls, std::nullopt, startIndex));
        } catch (...) {
            // An empty queue has no source to load; the current item is gone all the same.
        }
    }
    // The titles of the player's queue, in order.
    Q_INVOKABLE QStringList queueTitles() const
    {
        QStringList titles;
        for (const MediaItem &item : m_audio.queue())
            titles.append(item.title);
        return titles;
    }
    // Player screens: the fake engine's stream lengths and the seeks it was asked for.
    // How long the stream of the track titled `title` lasts from its next load; negative: unknown.
    Q_INVOKABLE void setStreamDuration(const QString &title, int ms)
    {
        auto &backend = static_cast<FakeAudioBackend &>(m_audio.backend());
        backend.setDurationFor(QStringLiteral("http://127.0.0.1:9/stream/") + title.toLower(),
                               ms < 0 ? std::nullopt : std::optional(std::chrono::milliseconds(ms)));
    }
    // How far the fake engine says its stream is loaded.
    Q_INVOKABLE void setBuffered(int ms)
    {
        static_cast<FakeAudioBackend &>(m_audio.backend()).setBufferedPosition(std::chrono::milliseconds(ms));
    }
    // Every load of the track titled `title` fails with `error` from now on.
    Q_INVOKABLE void failStream(const QString &title, const QString &error)
    {
        static_cast<FakeAudioBackend &>(m_audio.backend())
            .failUrl(QStringLiteral("http://127.0.0.1:9/stream/") + title.toLower(), error);
    }
    // The current stream breaks off with `error`; `noOutput`: no audio output could be opened.
    Q_INVOKABLE void failPlaying(const QString &error, bool noOutput = false)
    {
        static_cast<FakeAudioBackend &>(m_audio.backend())
            .failCurrent(error, noOutput ? AudioEndReason::NoOutput : AudioEndReason::Failed);
    }
    // Whether the local player plays, whichever device the screens show.
    Q_INVOKABLE bool localPlaying() const { return m_audio.playbackState().playing; }
    // What the engine was asked to seek to, in milliseconds, oldest first.
    Q_INVOKABLE QVariantList engineSeeks() const
    {
        QVariantList seeks;
        for (const auto &position : static_cast<FakeAudioBackend &>(m_audio.backend()).seeks())
            seeks.append(qint64(std::chrono::duration_cast<std::chrono::milliseconds>(position).count()));
        return seeks;
    }

    Q_INVOKABLE static void setClockScale(double scale) { Clock::setScale(scale); }
    Q_INVOKABLE static void resetClock() { Clock::reset(); }
    // Moves the logical clock on: timers due by then fire on the next turn of the event loop.
    Q_INVOKABLE static void advanceClock(int ms) { Clock::advance(std::chrono::milliseconds(ms)); }

    // Profile page: the update store, the desktop's colour scheme, the stored tokens and the
    // HTTP client's rebuilds.
    /// Times the HTTP client of the server API was rebuilt.
    Q_PROPERTY(int clientRebuilds READ clientRebuilds NOTIFY clientRebuildsChanged)
    [[nodiscard]] int clientRebuilds() const { return m_clientRebuilds; }
    // The update check asks the fake server as a store with an entry for this platform; false
    // goes back to the build's store, which has none here.
    Q_INVOKABLE void useUpdateStore(bool enabled)
    {
        m_root.overrideUpdateService(
            enabled ? UpdateService(m_storeBaseUrl, QStringLiteral("linux-x64"), QStringLiteral("1.0.0"))
                    : UpdateService());
    }
    // "dark", "light", or anything else for no stated preference.
    Q_INVOKABLE void setDesktopColorScheme(const QString &scheme)
    {
        m_desktop->setPreference(scheme == QLatin1String("dark")        ? DesktopColorScheme::Preference::Dark
                                     : scheme == QLatin1String("light") ? DesktopColorScheme::Preference::Light
                                                                        : DesktopColorScheme::Preference::None);
    }
    // The tokens the secret store holds, as stored, whichever server they belong to.
    Q_INVOKABLE QStringList storedTokens() const
    {
        QStringList tokens;
        for (const auto key : keys::secretKeys) {
            if (const auto token = m_settings.store->getString(key))
                tokens.append(*token);
        }
        return tokens;
    }
    void watchProfileServices(ScriptedColorScheme *desktop, const QString &storeBaseUrl)
    {
        m_desktop = desktop;
        m_storeBaseUrl = storeBaseUrl;
        connect(&m_root.dioProvider(), &HttpClientProvider::invalidated, this, [this] {
            ++m_clientRebuilds;
            Q_EMIT clientRebuildsChanged();
        });
    }

Q_SIGNALS:
    void launchedUrlsChanged();
    void clientRebuildsChanged();

private:
    ScriptedColorScheme *m_desktop = nullptr;
    QString m_storeBaseUrl;
    int m_clientRebuilds = 0;

    // Delivers queued calls (the router's restart) now.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }

    CompositionRoot &m_root;
    TestSettings &m_settings;
    CalyraAudioHandler &m_audio;
    QStringList m_launched;
};

// The cast sheet's receiver side: a scripted sender behind the run's Chromecast controller.
class TestCastScript : public QObject
{
    Q_OBJECT

public:
    TestCastScript(CompositionRoot &root, SettingsRepository &settings)
        : m_root(root)
        , m_settings(settings)
    {
        m_root.overrideCastService([this] {
            auto service = std::make_unique<FakeCastService>();
            m_service = service.get();
            return service;
        });
    }

    // Back to not connected, nothing found; `lastDevice` names the remembered device, if any.
    Q_INVOKABLE void reset(const QString &lastDevice = QString())
    {
        GoogleCastController &controller = m_root.googleCastProvider();
        await(
            m_settings.setCastLastDevice(lastDevice.isEmpty() ? QString() : storedCastDeviceJson(device(lastDevice))));
        m_service->connectFailure.reset();
        m_service->releaseConnects();
        m_service->discoveryStarts = 0;
        await(controller.disconnect());
    }
    Q_INVOKABLE void announce(const QStringList &names)
    {
        CastDeviceList devices;
        for (const QString &name : names)
            devices.append(device(name));
        m_service->announce(devices);
    }
    Q_INVOKABLE int discoveryStarts() const { return m_service->discoveryStarts; }
    Q_INVOKABLE void failConnections(const QString &error) { m_service->connectFailure = error; }
    Q_INVOKABLE void holdConnections(bool hold)
    {
        if (hold)
            m_service->holdConnects = true;
        else
            m_service->releaseConnects();
    }
    Q_INVOKABLE void connectTo(const QString &name) { await(m_root.googleCastProvider().connect(device(name))); }
    // "playing", "paused", "buffering", "idle", "loading" or "disconnected".
    Q_INVOKABLE void report(const QString &state)
    {
        static const QHash<QString, CastSessionState> states{{"playing", CastSessionState::Playing},
                                                             {"paused", CastSessionState::Paused},
                                                             {"buffering", CastSessionState::Buffering},
                                                             {"idle", CastSessionState::Idle},
                                                             {"loading", CastSessionState::Loading},
                                                             {"disconnected", CastSessionState::Disconnected}};
        if (m_service->session)
            m_service->session->report(states.value(state));
    }
    Q_INVOKABLE void reportPosition(double positionMs, double durationMs)
    {
        if (!m_service->session)
            return;
        Q_EMIT m_service->session->positionChanged(qint64(positionMs));
        Q_EMIT m_service->session->durationChanged(qint64(durationMs));
    }
    // What the receiver was asked, in order.
    Q_INVOKABLE QStringList sessionCalls() const
    {
        return m_service->session ? m_service->session->calls : QStringList();
    }

private:
    static CastDevice device(const QString &name)
    {
        CastDevice d;
        d.id = QStringLiteral("id-") + name;
        d.name = name;
        d.address = QHostAddress(QStringLiteral("192.168.1.20"));
        return d;
    }

    CompositionRoot &m_root;
    SettingsRepository &m_settings;
    QPointer<FakeCastService> m_service;
};

class Setup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        m_server = std::make_unique<FakeServer>();
        if (!m_server->listen())
            qFatal("fake server did not start");
        m_settings = std::make_unique<TestSettings>();
        await(m_settings->repository->setServerUrl(m_server->baseUrl()));
        m_audio = std::make_unique<CalyraAudioHandler>(std::make_unique<FakeAudioBackend>());
        m_root = std::make_unique<CompositionRoot>(m_audio.get(), *m_settings->repository);
        auto desktop = std::make_unique<ScriptedColorScheme>();
        ScriptedColorScheme *scriptedDesktop = desktop.get();
        m_root->overrideDesktopColorScheme(std::move(desktop));
        AppBridge::install(m_root.get());
        m_serverScript = std::make_unique<TestServerScript>(*m_server);
        m_appScript = std::make_unique<TestAppScript>(*m_root, *m_settings, *m_audio);
        m_appScript->watchProfileServices(scriptedDesktop, m_server->baseUrl());
        m_castScript = std::make_unique<TestCastScript>(*m_root, *m_settings->repository);
        qmlRegisterSingletonInstance("Calyra.Test", 1, 0, "TestServer", m_serverScript.get());
        qmlRegisterSingletonInstance("Calyra.Test", 1, 0, "TestApp", m_appScript.get());
        qmlRegisterSingletonInstance("Calyra.Test", 1, 0, "TestCast", m_castScript.get());
    }

    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral("qrc:/qt/qml")); }

    // Everything goes while the application object still exists.
    void cleanupTestCase()
    {
        AppBridge::install(nullptr);
        Clock::reset();
        m_castScript.reset();
        m_appScript.reset();
        m_serverScript.reset();
        m_root.reset();
        m_audio.reset();
        m_settings.reset();
        m_server.reset();
    }

private:
    std::unique_ptr<FakeServer> m_server;
    std::unique_ptr<TestSettings> m_settings;
    std::unique_ptr<CalyraAudioHandler> m_audio;
    std::unique_ptr<CompositionRoot> m_root;
    std::unique_ptr<TestServerScript> m_serverScript;
    std::unique_ptr<TestAppScript> m_appScript;
    std::unique_ptr<TestCastScript> m_castScript;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_qml, Setup)

#include "tst_qml.moc"
