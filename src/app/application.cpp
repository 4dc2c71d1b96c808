#include "app/application.h"

#include "app/app_bridge.h"
#include "app/composition_root.h"
#include "app/desktop/cover_file.h"
#include "app/desktop/desktop_log.h"
#include "app/desktop/media_session.h"
#include "app/desktop/single_instance.h"
#include "app/desktop/system_media_controls.h"
#include "app/frame_log.h"
#include "app/window_placement.h"
#include "core/audio/calyra_audio_handler.h"
#include "core/audio/mpv_backend.h"
#include "core/reactive/next_emission.h"
#include "core/settings/keychain_secret_store.h"
#include "core/settings/preference_store.h"
#include "core/settings/settings_repository.h"
#include "features/catalog/cover_image_cache.h"
#include "shared/cover_sources.h"
#include "shared/transport_controls.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>
#include <QtQml/qqml.h>

#include <stdexcept>

namespace calyra {

namespace {

Q_LOGGING_CATEGORY(lcStartup, "calyra.startup", QtWarningMsg)

// How long the settings and keyring read waits for the first frame: a window that draws nothing
// (minimised at start, no display to speak of) holds the start-up up no longer.
constexpr std::chrono::milliseconds firstFrameWait{250};

// Through the cover cache the screens use, so a cover they show is not fetched again.
QCoro::Task<QByteArray> sharedCoverBytes(QPointer<CoverSources> covers, QString address)
{
    CoverImageCache *cache = covers ? covers->cache() : nullptr;
    if (!cache)
        throw std::runtime_error("no cover cache");
    co_return co_await cache->encoded(std::move(address));
}

template<typename T>
T *qmlSingleton(QQmlApplicationEngine &engine, const char *name)
{
    const int type = qmlTypeId("Calyra.App", 1, 0, name);
    return type < 0 ? nullptr : engine.singletonInstance<T *>(type);
}

} // namespace

Application::Application(StartupOptions options, SingleInstance *instance, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    if (instance)
        connect(instance, &SingleInstance::activationRequested, this, &Application::raiseWindow);
}

Application::~Application()
{
    // The services go before the store they read from; QML stops seeing them first.
    m_mediaControls.reset();
    m_mediaSession.reset();
    m_coverFile.reset();
    AppBridge::install(nullptr);
    m_root.reset();
    m_audioHandler.reset();
    m_settings.reset();
    m_store.reset();
    m_engine.reset();
}

bool Application::showWindow()
{
    m_engine = std::make_unique<QQmlApplicationEngine>();
    // Our QML has no file-selector folders, and the engine's default selector would look for them
    // at every address it loads.
    for (QQmlAbstractUrlInterceptor *interceptor : m_engine->urlInterceptors())
        m_engine->removeUrlInterceptor(interceptor);
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Calyra/App/app/qml/CalyraApp.qml")));
    if (m_engine->rootObjects().isEmpty())
        return false;
    auto *window = qobject_cast<QWindow *>(m_engine->rootObjects().constFirst());
    if (!window)
        return false;
    auto *quickWindow = qobject_cast<QQuickWindow *>(window);
    // For measuring start-up; the signal comes from the render thread, and logging is thread-safe.
    if (quickWindow && lcStartup().isInfoEnabled()) {
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        connect(
            quickWindow, &QQuickWindow::frameSwapped, this,
            [clock] {
                // The time on the monotonic clock lets a benchmark take the frame's own time
                // rather than when it read this line.
                qCInfo(lcStartup, "first frame %lld ms after the window was loaded, at %.3f", clock->elapsed(),
                       FrameLog::monotonicMs());
            },
            Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
    }
    FrameLog::attach(quickWindow);
    showMainWindow(window);
    return true;
}

QCoro::Task<bool> Application::start()
{
    if (!showWindow())
        co_return false;
    // Loading the keyring's library and starting its read take the UI thread a few ms, which came
    // before the first frame; the read's answer waited for that frame anyway. Meanwhile the QML
    // loader thread reads the first screens' types, which would hold up the first frame sooner.
    if (auto *window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst())) {
        co_await nextEmission(window, &QQuickWindow::frameSwapped, firstFrameWait);
        QMetaObject::invokeMethod(window, "warmFirstScreens");
    }

    // Not registered with any system media service: its state serves our own screens.
    // CALYRA_AUDIO_OUTPUT picks mpv's audio output ("null" on machines without sound).
    m_audioHandler = std::make_unique<CalyraAudioHandler>(
        std::make_unique<MpvBackend>(MpvBackendOptions{.audioOutput = qEnvironmentVariable("CALYRA_AUDIO_OUTPUT"),
                                                       .engineHoldOff = std::chrono::seconds(1)}));

    QElapsedTimer storeClock;
    storeClock.start();
    m_store = co_await PreferenceStore::open(std::make_unique<KeychainSecretStore>(), PreferenceStore::userSettings());
    qCInfo(lcStartup) << "settings and keyring read in" << storeClock.elapsed() << "ms";
    m_settings = std::make_unique<SettingsRepository>(*m_store);
    if (m_options.serverUrlOverride)
        m_settings->setServerUrlOverride(*m_options.serverUrlOverride);

    m_root = std::make_unique<CompositionRoot>(m_audioHandler.get(), *m_settings);
    m_root->startBackgroundServices();

    AppBridge::install(m_root.get());
    if (const auto notice = m_settings->takeSecretsNotice())
        AppBridge::instance().setNotice(*notice);
    // The cached palette goes in once the first frame with the interface is on screen. The
    // signal comes from the render thread: queued to this one.
    if (auto *window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst())) {
        connect(
            window, &QQuickWindow::frameSwapped, m_root.get(),
            [this] {
                AppBridge::instance().applyCachedPalette();
                startMediaControls();
            },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    co_return true;
}

void Application::raiseWindow()
{
    auto *window = m_engine && !m_engine->rootObjects().isEmpty()
        ? qobject_cast<QWindow *>(m_engine->rootObjects().constFirst())
        : nullptr;
    if (!window)
        return;
    raiseMainWindow(window);
    qCInfo(lcDesktop) << "raised the window on request";
}

void Application::startMediaControls()
{
    if (m_mediaControls || !m_root || !m_audioHandler)
        return;
    auto *transport = qmlSingleton<TransportControls>(*m_engine, "TransportControls");
    if (!transport)
        return;
    QPointer<CoverSources> covers = qmlSingleton<CoverSources>(*m_engine, "Covers");
    const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                               .filePath(QStringLiteral("media-controls"));
    m_coverFile = std::make_unique<CoverFile>(folder, [covers](QString address) {
        return sharedCoverBytes(covers, std::move(address));
    });
    m_mediaSession = std::make_unique<MediaSession>(*transport, *m_audioHandler, m_coverFile.get());
    WindowActions actions{
        .raise = [this] { raiseWindow(); },
        // Out of the D-Bus call, so its answer goes out before the loop ends.
        .quit = [] { QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit); },
    };
    m_mediaControls = SystemMediaControls::forThisPlatform(*m_mediaSession, std::move(actions));
}

} // namespace calyra
