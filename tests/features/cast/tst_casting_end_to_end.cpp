// The whole sender against a fake receiver and the fake server: the controller connects through
// the real service, the receiver fetches what it was told to load through the real proxy.
#include "core/api/url_origin.h"
#include "core/audio/calyra_audio_handler.h"
#include "core/cast/calyra_cast_media_transformer.h"
#include "core/cast/cast_http_proxy.h"
#include "core/cast/cast_v2_service.h"
#include "features/cast/google_cast_controller.h"
#include "features/cast/google_cast_state.h"
#include "support/api_harness.h"
#include "support/await.h"
#include "support/fake_audio_backend.h"
#include "support/fake_cast_receiver.h"

#include <QTest>

using namespace calyra;
using namespace calyra::test;
using namespace std::chrono_literals;

class TestCastingEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A track is loaded and played locally, and then the controller connects through the real
    // CastV2Service. The receiver fetches whatever its LOAD names, so the test sees both the
    // playlist and the stream as they came back through the proxy.
    void theReceiverPlaysThroughTheProxyAndOnlyTheServerSeesTheToken()
    {
        ApiHarness h;
        h.settings.signIn(QStringLiteral("tok"), QStringLiteral("refresh"));
        const QString streamPrefix = QStringLiteral("/api/calyra/apps/v2/stream/");
        const QByteArray audio(200'000, 'a');
        // The answer is built from the request, and the stream fetched below comes back as 206
        // partial content.
        h.server.onPrefix("GET", streamPrefix, [audio](const RecordedRequest &request) {
            return FakeResponse::bytes(request, audio, "audio/mpeg");
        });

        FakeCastReceiver receiver;
        QVERIFY(receiver.listen());
        // Makes the receiver fetch the media it is told to load, which is what fills fetches()
        // below.
        receiver.setFetchContent(true);

        SettingsRepository &settings = h.repo();
        // The proxy gets a callable that reads the server URL from the settings when called,
        // rather than a fixed origin.
        auto proxyFactory = [&settings]() -> std::unique_ptr<CastMediaProxy> {
            return std::make_unique<CastHttpProxy>([&settings] { return serverOrigin(settings.serverUrl()); });
        };
        auto transformerFactory = [] { return std::make_unique<CalyraCastMediaTransformer>(); };
        CalyraAudioHandler handler(std::make_unique<FakeAudioBackend>());
        GoogleCastController controller(std::make_unique<CastV2Service>(proxyFactory, transformerFactory), handler,
                                        settings, *h.clients);

        MediaItem track;
        track.id = QStringLiteral("t42");
        track.title = QStringLiteral("Aube");
        track.duration = 215'500ms;
        // The duration of 215,500 ms reappears in the playlist as "#EXTINF:215.500,".
        await(handler.loadQueue({track}, {h.server.url(streamPrefix + track.id)}, std::nullopt, 0));
        await(handler.play());

        await(controller.connect(receiver.device()));
        QVERIFY2(controller.state().errorText().isEmpty(), qPrintable(controller.state().errorText()));
        QVERIFY(controller.state().connected);
        QVERIFY(controller.state().casting);

        // Two fetches: first the playlist, then the stream it points to.
        QTRY_COMPARE(receiver.fetches().size(), 2);
        const auto playlist = receiver.fetches().at(0);
        QCOMPARE(playlist.status, 200);
        QCOMPARE(playlist.contentType, QByteArray("application/x-mpegURL"));
        QCOMPARE(playlist.url.host(), QStringLiteral("127.0.0.1"));
        QVERIFY(playlist.body.startsWith("#EXTM3U\n"));
        QVERIFY(playlist.body.contains("#EXTINF:215.500,"));
        const auto stream = receiver.fetches().at(1);
        QCOMPARE(stream.url.host(), QStringLiteral("127.0.0.1"));
        // The stream's port differs from the fake server's, so the receiver read it from the
        // proxy.
        QVERIFY(stream.url.port() != QUrl(h.server.url(streamPrefix)).port());
        QCOMPARE(stream.status, 206);
        QVERIFY(stream.body.startsWith("aaaa"));
        // Neither fetch carries an Authorization header, so the token stays between the sender and
        // the server.
        QVERIFY(playlist.authorization.isEmpty());
        QVERIFY(stream.authorization.isEmpty());

        // The type detection and the proxy's upstream request both reached the server, with the token.
        const auto served = h.server.requests();
        int streamRequests = 0;
        for (const RecordedRequest &request : served) {
            if (!request.path.startsWith(streamPrefix))
                continue;
            ++streamRequests;
            QCOMPARE(request.path, streamPrefix + track.id);
            QCOMPARE(request.bearerToken(), QByteArray("tok"));
        }
        // At least two, because type detection and the proxy's upstream request each hit the
        // server; extra requests are allowed.
        QVERIFY(streamRequests >= 2);

        const auto loads = receiver.messages(QStringLiteral("LOAD"));
        QCOMPARE(loads.size(), 1);
        const QJsonObject media = loads.first().payload.value(QStringLiteral("media")).toObject();
        QCOMPARE(media.value(QStringLiteral("contentType")).toString(), QStringLiteral("application/x-mpegURL"));
        QCOMPARE(media.value(QStringLiteral("hlsSegmentFormat")).toString(), QStringLiteral("mp3"));
        QVERIFY(!media.value(QStringLiteral("contentId")).toString().contains(QStringLiteral("tok")));

        await(controller.disconnect());
        // CLOSE reaches the receiver asynchronously after the disconnect, hence the retrying
        // check.
        QTRY_VERIFY(receiver.count(QStringLiteral("CLOSE")) >= 1);
    }
};

CALYRA_TEST_GUILESS_MAIN(TestCastingEndToEnd)
#include "tst_casting_end_to_end.moc"
