/*
 * Checks how CompositionRoot wires the app. Fixed references are handed back as given, services
 * are built once and shared, the HTTP client follows the configured server address until
 * invalidated, a server override is never persisted, and the cast controller is built once from
 * whichever service factory is set at first use. The last test uses the default sender against a
 * closed local port to see a refused connection reported.
 */
#include "app/composition_root.h"
#include "core/api/http_client.h"
#include "core/api/http_client_provider.h"
#include "core/audio/calyra_audio_handler.h"
#include "core/session/session_state.h"
#include "features/cast/google_cast_controller.h"
#include "features/player/player.h"
#include "features/tessel/cast_controller.h"
#include "support/await.h"
#include "support/fake_audio_backend.h"
#include "support/fake_cast.h"
#include "support/test_settings.h"

#include <QTcpServer>
#include <QTest>

using namespace calyra;

class CompositionRootTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fixedMembersAndMissingAudioHandler()
    {
        test::TestSettings settings;
        // A null audio handler is accepted at construction. Only asking for it throws.
        CompositionRoot root(nullptr, *settings.repository);
        QCOMPARE(&root.settingsRepositoryProvider(), settings.repository.get());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, (void)root.audioHandlerProvider());
        CalyraAudioHandler handler(std::make_unique<test::FakeAudioBackend>());
        CompositionRoot withHandler(&handler, *settings.repository);
        QCOMPARE(&withHandler.audioHandlerProvider(), &handler);
        // The playback services the root keeps alive are built over that handler.
        withHandler.startBackgroundServices();
        // Two calls return the same object, so the player is built once and kept.
        QCOMPARE(&withHandler.playerProvider(), &withHandler.playerProvider());
        QVERIFY(!withHandler.tesselProvider().state().isActive());
    }

    void servicesAreSharedAndTheClientFollowsTheServerAddress()
    {
        test::TestSettings settings;
        CompositionRoot root(nullptr, *settings.repository);
        QCOMPARE(&root.sessionState(), &root.sessionState());
        test::await(settings.repository->setServerUrl(QStringLiteral("music.example:8443")));
        auto client = root.dioProvider().client();
        QCOMPARE(client->baseUrl(), QStringLiteral("https://music.example:8443"));
        // The client is cached: the same pointer comes back while nothing is invalidated.
        QCOMPARE(root.dioProvider().client(), client);
        test::await(settings.repository->setServerUrl(QStringLiteral("http://127.0.0.1:9")));
        // After invalidate(), the next client() is built from the server URL in settings at that
        // moment.
        root.dioProvider().invalidate();
        QCOMPARE(root.dioProvider().client()->baseUrl(), QStringLiteral("http://127.0.0.1:9"));
    }

    void serverOverrideWritesNothing()
    {
        test::TestSettings settings;
        // The override is set before the root exists, so the first client already uses it.
        settings.repository->setServerUrlOverride(QStringLiteral("http://127.0.0.1:8765"));
        CompositionRoot root(nullptr, *settings.repository);
        QCOMPARE(root.dioProvider().client()->baseUrl(), QStringLiteral("http://127.0.0.1:8765"));
        // The override is not written to the store: no server_url key exists afterwards.
        QVERIFY(!settings.store->getString(QStringLiteral("server_url")));
    }

    // Built once, on first use, from the cast service factory in force then.
    void theChromecastControllerTakesTheServiceOfItsFactory()
    {
        test::TestSettings settings;
        CalyraAudioHandler handler(std::make_unique<test::FakeAudioBackend>());
        CompositionRoot root(&handler, *settings.repository);
        int made = 0;
        // The counter shows how many times the factory is called.
        root.overrideCastService([&made] {
            ++made;
            return std::make_unique<test::FakeCastService>();
        });
        GoogleCastController &controller = root.googleCastProvider();
        QCOMPARE(&root.googleCastProvider(), &controller);
        // One call in all, although the provider was asked for twice.
        QCOMPARE(made, 1);
        controller.startDiscovery();
        QVERIFY(controller.state().discovering);
        // Once the controller exists, changing the factory throws logic_error.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, root.overrideCastService({}));
    }

    void theDefaultSenderReportsAnUnreachableDevice()
    {
        test::TestSettings settings;
        CalyraAudioHandler handler(std::make_unique<test::FakeAudioBackend>());
        CompositionRoot root(&handler, *settings.repository);
        GoogleCastController &controller = root.googleCastProvider();
        // A port that was just free: the connection is refused at once.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        CastDevice device;
        device.name = QStringLiteral("Salon");
        device.address = QHostAddress::LocalHost;
        device.port = probe.serverPort();
        // The port is closed again before connecting, so nothing is listening on it.
        probe.close();
        test::await(controller.connect(device));
        // The error text begins with a fixed French prefix that names the device.
        QVERIFY2(controller.state().errorText().startsWith(QStringLiteral("Connexion impossible à Salon: ")),
                 qPrintable(controller.state().errorText()));
        QVERIFY(!controller.state().connected);
    }
};

CALYRA_TEST_GUILESS_MAIN(CompositionRootTest)
#include "tst_composition_root.moc"
