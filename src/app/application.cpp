#include "app/application.h"

#include "app/app_bridge.h"
#include "app/composition_root.h"
#include "app/frame_log.h"
#include "app/window_placement.h"
#include "core/audio/calyra_audio_handler.h"
#include "core/audio/mpv_backend.h"
#include "core/settings/keychain_secret_store.h"
#include "core/settings/preference_store.h"
#include "core/settings/settings_repository.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QWindow>

namespace calyra {

namespace {

Q_LOGGING_CATEGORY(lcStartup, "calyra.startup", QtWarningMsg)

} // namespace

Application::Application(StartupOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

Application::~Application()
{
    // The services go before the store they read from; QML stops seeing them first.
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
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Calyra/App/app/qml/CalyraApp.qml")));
    if (m_engine->rootObjects().isEmpty())
        return false;
    auto *window = qobject_cast<QWindow *>(m_engine->rootObjects().constFirst());
    if (!window)
        return false;
    // For measuring start-up; the signal comes from the render thread, and logging is thread-safe.
    if (auto *quickWindow = qobject_cast<QQuickWindow *>(window); quickWindow && lcStartup().isInfoEnabled()) {
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        connect(quickWindow, &QQuickWindow::frameSwapped, this,
                [clock] { qCInfo(lcStartup) << "first frame" << clock->elapsed() << "ms after the window was loaded"; },
                Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
    }
    FrameLog::attach(qobject_cast<QQuickWindow *>(window));
    showMainWindow(window);
    return true;
}

QCoro::Task<bool> Application::start()
{
    if (!showWindow())
        co_return false;

    // Not registered with any system media service: its state serves our own screens.
    // CALYRA_AUDIO_OUTPUT picks mpv's audio output ("null" on machines without sound).
    m_audioHandler = std::make_unique<CalyraAudioHandler>(
        std::make_unique<MpvBackend>(MpvBackendOptions{.audioOutput = qEnvironmentVariable("CALYRA_AUDIO_OUTPUT")}));

    m_store = co_await PreferenceStore::open(std::make_unique<KeychainSecretStore>(), PreferenceStore::userSettings());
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
        connect(window, &QQuickWindow::frameSwapped, m_root.get(),
                [] { AppBridge::instance().applyCachedPalette(); },
                Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    co_return true;
}

} // namespace calyra
