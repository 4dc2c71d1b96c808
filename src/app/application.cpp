#include "app/application.h"

#include "app/composition_root.h"
#include "app/window_placement.h"
#include "core/settings/keychain_secret_store.h"
#include "core/settings/preference_store.h"
#include "core/settings/settings_repository.h"
#include "core/utils/dev_server.h"

#include <QQmlApplicationEngine>
#include <QWindow>

namespace calyra {

Application::Application(StartupOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

Application::~Application()
{
    // The services go before the store they read from.
    m_root.reset();
    m_settings.reset();
    m_store.reset();
    m_engine.reset();
}

bool Application::showWindow()
{
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Calyra/App/app/qml/Main.qml")));
    if (m_engine->rootObjects().isEmpty())
        return false;
    auto *window = qobject_cast<QWindow *>(m_engine->rootObjects().constFirst());
    if (!window)
        return false;
    showMainWindow(window);
    return true;
}

QCoro::Task<bool> Application::start()
{
    if (!showWindow())
        co_return false;

    // The audio handler joins the fixed objects when playback lands; until then its slot is empty.
    QObject *audioHandler = nullptr;

    m_store = co_await PreferenceStore::open(std::make_unique<KeychainSecretStore>(), PreferenceStore::userSettings());
    m_settings = std::make_unique<SettingsRepository>(*m_store);
    if (m_options.serverUrlOverride)
        m_settings->setServerUrlOverride(*m_options.serverUrlOverride);

    m_root = std::make_unique<CompositionRoot>(audioHandler, *m_settings);
    m_root->startBackgroundServices();

    auto *window = m_engine->rootObjects().constFirst();
    window->setProperty("serverUrl", m_settings->serverUrl());
    window->setProperty("devServer", isDevServer(m_settings->serverUrl()));
    if (const auto notice = m_settings->takeSecretsNotice())
        window->setProperty("notice", *notice);
    co_return true;
}

} // namespace calyra
