/*
 * Drives the MPRIS media controls end to end on the real session bus. Each test builds a
 * composition root around a fake audio backend, a TransportControls, a MediaSession whose cover
 * file is fed from a fake HTTP server, and MprisMediaControls registered under a name unique to
 * this process. It then loads a three-item queue and starts playing. playerctl and dbus-send act
 * as the desktop, while this process's event loop answers them; PropertiesChanged and Seeked
 * signals captured from the bus show what was announced. cleanup destroys the objects before the
 * ones they reference and clears the bridge before its root goes.
 */
#include "app/app_bridge.h"
#include "app/composition_root.h"
#include "app/desktop/cover_file.h"
#include "app/desktop/media_session.h"
#include "app/desktop/mpris_media_controls.h"
#include "app/desktop/mpris_metadata.h"
#include "core/audio/calyra_audio_handler.h"
#include "features/catalog/cover_image_cache.h"
#include "shared/transport_controls.h"
#include "support/await.h"
#include "support/fake_audio_backend.h"
#include "support/fake_server.h"
#include "support/test_settings.h"

#include <QBuffer>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace calyra;
using namespace std::chrono_literals;

namespace {

// Encodes an 8×8 image of one colour as PNG bytes; the fake server serves these, and the cover
// test compares the file on disk with them byte for byte.
QByteArray pngOf(QColor colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program to its end while this thread's event loop keeps answering D-Bus calls.
Run run(const QString &program, const QStringList &arguments)
{
    // The spy's wait spins this thread's event loop, whereas a blocking waitForFinished would
    // leave playerctl's D-Bus calls to this process unanswered until the timeout.
    QProcess process;
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(program, arguments);
    // After 15 seconds the process is killed and the default Run, with exit code -1, is returned;
    // both outputs are trimmed so readings compare without a trailing newline.
    if (!finished.wait(15000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
            QString::fromUtf8(process.readAllStandardError()).trimmed()};
}

} // namespace

// The media controls on the session bus, driven as a desktop drives them: with playerctl and
// dbus-send, over a queue of three items on an engine without sound.
class MprisTest : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    // Keeps only changes on the Player interface; root interface changes are ignored.
    void onPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &)
    {
        if (interface == QLatin1String("org.mpris.MediaPlayer2.Player"))
            m_announced.append(changed);
    }
    // Each Seeked position is stored in microseconds as the bus sends it.
    void onSeeked(qlonglong position) { m_seeked.append(position); }

private Q_SLOTS:
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("needs a D-Bus session: run it through scripts/test.sh");
        if (QStandardPaths::findExecutable(QStringLiteral("playerctl")).isEmpty())
            QFAIL("playerctl is missing: scripts/setup.sh installs it");
        // The pid makes the name unique per test process; pid 4242 gives the suffix
        // "calyra.instance4242", which is the form playerctl's -p takes as m_player.
        m_name = QStringLiteral("org.mpris.MediaPlayer2.calyra.instance%1").arg(QCoreApplication::applicationPid());
        m_player = m_name.mid(QStringLiteral("org.mpris.MediaPlayer2.").size());
        QDBusConnection bus = QDBusConnection::sessionBus();
        // An empty service subscribes to the signal from any sender on that path; the SLOT
        // signature must match the signal's arguments, or the connect fails.
        QVERIFY(bus.connect(QString(), QStringLiteral("/org/mpris/MediaPlayer2"),
                            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
                            this, SLOT(onPropertiesChanged(QString, QVariantMap, QStringList))));
        QVERIFY(bus.connect(QString(), QStringLiteral("/org/mpris/MediaPlayer2"),
                            QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Seeked"), this,
                            SLOT(onSeeked(qlonglong))));
    }

    void init()
    {
        // The server listens anew for each test, and cleanup closes it and clears its routes.
        QVERIFY(m_server.listen());
        // Two covers in different colours let the cover test tell which image a file holds.
        m_server.on("GET", "/covers/1.png", [](const test::RecordedRequest &req) {
            return test::FakeResponse::bytes(req, pngOf(Qt::red), "image/png");
        });
        m_server.on("GET", "/covers/2.png", [](const test::RecordedRequest &req) {
            return test::FakeResponse::bytes(req, pngOf(Qt::green), "image/png");
        });
        m_settings = std::make_unique<test::TestSettings>();
        // Points the application's server address at the fake server, so cover requests reach
        // these routes.
        m_settings->repository->setServerUrlOverride(m_server.baseUrl());
        auto backend = std::make_unique<test::FakeAudioBackend>();
        // A raw pointer is kept before ownership moves into the handler; it stays valid until
        // m_handler is reset in cleanup.
        m_backend = backend.get();
        m_handler = std::make_unique<CalyraAudioHandler>(std::move(backend));
        m_root = std::make_unique<CompositionRoot>(m_handler.get(), *m_settings->repository);
        // TransportControls finds its handler through the bridge when it is created, so the root
        // is installed first.
        AppBridge::install(m_root.get());
        m_transport.reset(TransportControls::create(nullptr, nullptr));
        m_covers = std::make_unique<CoverImageCache>(*m_settings->repository, m_root->sessionState());
        // Cover files are written under the temporary directory, and their bytes come from the
        // cover cache by address.
        m_coverFile = std::make_unique<CoverFile>(m_coverDir.filePath(QStringLiteral("covers")),
                                                  [this](QString address) { return m_covers->encoded(address); });
        m_session = std::make_unique<MediaSession>(*m_transport, *m_handler, m_coverFile.get());
        // Raise and Quit only count calls here; rootInterface checks the counts.
        WindowActions actions{.raise = [this] { ++m_raised; }, .quit = [this] { ++m_quit; }};
        m_controls = std::make_unique<MprisMediaControls>(*m_session, actions, QDBusConnection::sessionBus(), m_name);
        QVERIFY(m_controls->registered());

        QList<MediaItem> items;
        QStringList urls;
        for (int i = 1; i <= 3; ++i) {
            MediaItem item;
            item.id = QStringLiteral("track-%1").arg(i);
            item.title = QStringLiteral("Title %1").arg(i);
            item.artist = QStringLiteral("Artist %1").arg(i);
            item.album = QStringLiteral("Album");
            item.duration = 100s;
            // Item 3 has no cover, so the metadata test can see the art URL cleared.
            if (i < 3)
                item.artUri = QUrl(m_server.url(QStringLiteral("/covers/%1.png").arg(i)));
            items.append(item);
            urls.append(QStringLiteral("http://127.0.0.1:9/stream/%1").arg(i));
        }
        test::await(m_handler->loadQueue(items, urls, std::nullopt, 0));
        test::await(m_handler->play());
        // Announcements made during setup are dropped, so each test sees only its own.
        m_announced.clear();
        m_seeked.clear();
    }

    void cleanup()
    {
        // Controls and session go before the transport and handler they hold references to, and
        // the bridge is cleared before the root is destroyed.
        m_controls.reset();
        m_session.reset();
        m_coverFile.reset();
        m_covers.reset();
        m_transport.reset();
        AppBridge::install(nullptr);
        m_root.reset();
        m_handler.reset();
        m_settings.reset();
        m_server.close();
        m_server.clearRoutes();
        m_raised = m_quit = 0;
    }

    // Each command, then what playerctl reads back once it has taken effect.
    void playerctlCommands()
    {
        struct Step
        {
            QStringList command;
            QStringList read;
            QString expected;
        };
        // The steps share one player in sequence: starting from Playing, each play-pause flips the
        // state; two nexts reach Title 3 and previous returns to Title 2. Position 30, then 12.5
        // forward gives 42.5, then 2.5 back gives 40, and stop returns to 0.
        const QList<Step> steps{
            {{"status"}, {"status"}, "Playing"},
            {{"pause"}, {"status"}, "Paused"},
            {{"play"}, {"status"}, "Playing"},
            {{"play-pause"}, {"status"}, "Paused"},
            {{"play-pause"}, {"status"}, "Playing"},
            {{"next"}, {"metadata", "xesam:title"}, "Title 2"},
            {{"next"}, {"metadata", "xesam:title"}, "Title 3"},
            {{"previous"}, {"metadata", "xesam:title"}, "Title 2"},
            {{"loop", "Track"}, {"loop"}, "Track"},
            {{"loop", "Playlist"}, {"loop"}, "Playlist"},
            {{"loop", "None"}, {"loop"}, "None"},
            {{"shuffle", "On"}, {"shuffle"}, "On"},
            {{"shuffle", "Off"}, {"shuffle"}, "Off"},
            // Paused, so the position stays where the seeks put it.
            {{"pause"}, {"status"}, "Paused"},
            {{"position", "30"}, {"position"}, "30"},
            {{"position", "12.5+"}, {"position"}, "42.5"},
            {{"position", "2.5-"}, {"position"}, "40"},
            {{"stop"}, {"position"}, "0"},
        };
        for (const Step &step : steps) {
            const QString what = step.command.join(QLatin1Char(' '));
            // A failed command exits nonzero, and its error text is shown with the step.
            const Run command = run(QStringLiteral("playerctl"), QStringList{"-p", m_player} + step.command);
            QVERIFY2(command.exitCode == 0, qPrintable(what + ": " + command.err));
            auto read = [&] {
                QString text = run(QStringLiteral("playerctl"), QStringList{"-p", m_player} + step.read).out;
                // Positions come as seconds with six decimals.
                bool number = false;
                // "42.500000" parses to 42.5 and is rewritten in shortest form, so "30.000000"
                // compares as "30"; text such as "Paused" is not a number and passes unchanged.
                const double seconds = text.toDouble(&number);
                return number ? QString::number(seconds) : text;
            };
            // Retried for up to 10 seconds, since the bus and the engine apply each command
            // asynchronously.
            QTRY_COMPARE_WITH_TIMEOUT(read(), step.expected, 10000);
        }
        // Stop leaves the handler not playing.
        QCOMPARE(m_handler->playbackState().playing, false);
        // The engine was told, not just the bus.
        QCOMPARE(m_backend->seeks().mid(m_backend->seeks().size() - 4),
                 (QList<std::chrono::milliseconds>{30000ms, 42500ms, 40000ms, 0ms}));
    }

    void metadataAndItsCoverFile()
    {
        // Six fields joined by '|'; field 5 is the art URL, which is empty until the cover file
        // exists.
        const QString format = QStringLiteral("{{xesam:title}}|{{xesam:artist}}|{{xesam:album}}|{{mpris:length}}|"
                                              "{{mpris:trackid}}|{{mpris:artUrl}}");
        auto metadata = [&] {
            return run(QStringLiteral("playerctl"), {"-p", m_player, "metadata", "--format", format}).out.split('|');
        };
        QTRY_COMPARE_WITH_TIMEOUT(metadata().value(5).isEmpty(), false, 10000);
        QStringList fields = metadata();
        // mpris:length is in microseconds, so the 100-second item reads 100000000; the track id is
        // an object path built from the item's id.
        QCOMPARE(fields.mid(0, 5),
                 (QStringList{"Title 1", "Artist 1", "Album", "100000000", "'/org/calyra/Calyra/track/track_2d1'"}));
        // The art URL is a file URL inside the temporary cover directory.
        const QString first = QUrl(fields.at(5)).toLocalFile();
        QVERIFY2(first.startsWith(m_coverDir.path()), qPrintable(fields.at(5)));
        QFile file(first);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), pngOf(Qt::red));

        // The next item's cover replaces the file; an item without a cover has none.
        QCOMPARE(run("playerctl", {"-p", m_player, "next"}).exitCode, 0);
        QTRY_COMPARE_WITH_TIMEOUT(metadata().value(0), QStringLiteral("Title 2"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!metadata().value(5).isEmpty(), 10000);
        // Writing the next cover removes the previous file.
        QVERIFY(!QFile::exists(first));
        QVERIFY(QFile::exists(QUrl(metadata().value(5)).toLocalFile()));
        QCOMPARE(run("playerctl", {"-p", m_player, "next"}).exitCode, 0);
        QTRY_COMPARE_WITH_TIMEOUT(metadata().value(0), QStringLiteral("Title 3"), 10000);
        // Item 3 has no cover, so its art URL is empty.
        QCOMPARE(metadata().value(5), QString());
    }

    void setPositionIgnoresAStaleTrackAndAnnouncesSeeks()
    {
        // SetPosition takes the track's object path and a position in microseconds; dbus-send's
        // exit code reports only that the call was delivered.
        auto setPosition = [&](const QString &track, qint64 us) {
            return run(QStringLiteral("dbus-send"),
                       {"--session", "--print-reply", "--dest=" + m_name, "/org/mpris/MediaPlayer2",
                        "org.mpris.MediaPlayer2.Player.SetPosition", "objpath:" + track,
                        "int64:" + QString::number(us)})
                .exitCode;
        };
        const QString current = mpris::trackPath(QStringLiteral("track-1")).path();
        const QString stale = mpris::trackPath(QStringLiteral("track-2")).path();
        // A baseline, so only seeks made by this test are counted.
        const qsizetype seeksBefore = m_backend->seeks().size();
        // A stale track id and a target past the 100-second end both return success on the bus but
        // move nothing; only the 20-second call reaches the engine.
        QCOMPARE(setPosition(stale, 50'000'000), 0);
        QCOMPARE(setPosition(current, 500'000'000), 0); // past the end
        QCOMPARE(setPosition(current, 20'000'000), 0);
        // Only the last call moved the engine.
        QTRY_COMPARE(m_backend->seeks().size(), seeksBefore + 1);
        QCOMPARE(m_backend->seeks().constLast(), 20000ms);
        // 20000 ms in the engine is announced as 20000000 µs.
        QTRY_COMPARE(m_seeked, QList<qlonglong>{20'000'000});
        // A seek from inside the application is announced too.
        m_transport->seek(70'000);
        QTRY_COMPARE(m_seeked, (QList<qlonglong>{20'000'000, 70'000'000}));
    }

    void changesAreAnnouncedOnceAndNotForPositionTicks()
    {
        // Clears the setup's announcements first, so only this test's changes are counted.
        settle();
        // Playback moving on announces nothing.
        for (int second = 1; second <= 5; ++second)
            m_backend->setPosition(std::chrono::seconds(second) / 10);
        // Two changes follow, each awaited until its announcement arrives.
        QCOMPARE(run(QStringLiteral("playerctl"), {"-p", m_player, "pause"}).exitCode, 0);
        QTRY_VERIFY(std::any_of(m_announced.cbegin(), m_announced.cend(), [](const QVariantMap &changed) {
            return changed.value("PlaybackStatus") == QStringLiteral("Paused");
        }));
        QCOMPARE(run(QStringLiteral("playerctl"), {"-p", m_player, "loop", "Track"}).exitCode, 0);
        QTRY_VERIFY(std::any_of(m_announced.cbegin(), m_announced.cend(), [](const QVariantMap &changed) {
            return changed.value("LoopStatus") == QStringLiteral("Track");
        }));
        // Each change once, nothing that did not change, never the position.
        QStringList keys;
        // Flattens every announced key, so one key sent twice shows as a count of two.
        for (const QVariantMap &changed : std::as_const(m_announced))
            keys += changed.keys();
        QCOMPARE(keys.count("PlaybackStatus"), 1);
        QCOMPARE(keys.count("LoopStatus"), 1);
        QCOMPARE(keys.count("Position"), 0);
        QCOMPARE(keys.count("Metadata"), 0);
        QVERIFY(m_seeked.isEmpty());
    }

    void rootInterface()
    {
        // Reads a root interface property; --print-reply=literal output, simplified to single
        // spaces, gives text such as "variant boolean true".
        auto get = [&](const QString &property) {
            return run(QStringLiteral("dbus-send"),
                       {"--session", "--print-reply=literal", "--dest=" + m_name, "/org/mpris/MediaPlayer2",
                        "org.freedesktop.DBus.Properties.Get", "string:org.mpris.MediaPlayer2", "string:" + property})
                .out.simplified();
        };
        QCOMPARE(get("Identity"), QStringLiteral("variant Calyra"));
        QCOMPARE(get("DesktopEntry"), QStringLiteral("variant calyra"));
        QCOMPARE(get("CanRaise"), QStringLiteral("variant boolean true"));
        QCOMPARE(get("HasTrackList"), QStringLiteral("variant boolean false"));
        // Each method call reaches the fixture's WindowActions exactly once.
        for (const QString method : {"Raise", "Quit"}) {
            QCOMPARE(run(QStringLiteral("dbus-send"),
                         {"--session", "--print-reply", "--dest=" + m_name, "/org/mpris/MediaPlayer2",
                          "org.mpris.MediaPlayer2." + method})
                         .exitCode,
                     0);
        }
        QCOMPARE(m_raised, 1);
        QCOMPARE(m_quit, 1);
    }

    // Before any item the controls offer nothing, and the status is Stopped.
    void nothingLoaded()
    {
        // The fixture's controls hold the bus name, so they are released before this test
        // registers its own under the same name.
        m_controls.reset();
        m_session.reset();
        CalyraAudioHandler idle(std::make_unique<test::FakeAudioBackend>());
        CompositionRoot root(&idle, *m_settings->repository);
        // The idle root is installed before the transport is created, which reads it then; the
        // fixture's root is put back at the end for cleanup.
        AppBridge::install(&root);
        std::unique_ptr<TransportControls> transport(TransportControls::create(nullptr, nullptr));
        // A session without a cover file.
        MediaSession session(*transport, idle);
        MprisMediaControls controls(session, {}, QDBusConnection::sessionBus(), m_name);
        QVERIFY(controls.registered());
        QCOMPARE(run("playerctl", {"-p", m_player, "status"}).out, QStringLiteral("Stopped"));
        const Run canPlay = run(QStringLiteral("dbus-send"),
                                {"--session", "--print-reply=literal", "--dest=" + m_name, "/org/mpris/MediaPlayer2",
                                 "org.freedesktop.DBus.Properties.Get", "string:org.mpris.MediaPlayer2.Player",
                                 "string:CanPlay"});
        QCOMPARE(canPlay.out.simplified(), QStringLiteral("variant boolean false"));
        // playerctl does not even ask when CanPlay is false; a direct call changes nothing.
        QCOMPARE(run("playerctl", {"-p", m_player, "play"}).exitCode, 1);
        // A direct Play still succeeds on the bus, yet the status stays Stopped and the handler
        // does not play.
        QCOMPARE(run(QStringLiteral("dbus-send"),
                     {"--session", "--print-reply", "--dest=" + m_name, "/org/mpris/MediaPlayer2",
                      "org.mpris.MediaPlayer2.Player.Play"})
                     .exitCode,
                 0);
        QCOMPARE(run("playerctl", {"-p", m_player, "status"}).out, QStringLiteral("Stopped"));
        QVERIFY(!idle.playbackState().playing);
        AppBridge::install(m_root.get());
    }

private:
    // Waits until the loaded queue's announcements (its cover included) have come back from the
    // bus, then forgets them.
    void settle()
    {
        // A non-empty cover file means the loaded queue's last announcement has been made.
        QTRY_VERIFY(!m_session->coverFile().isEmpty());
        QCoreApplication::processEvents();
        // What this connection sent before the round trip is back before its answer.
        (void)QDBusConnection::sessionBus().interface()->isServiceRegistered(m_name);
        // Delivers the signals that arrived before the reply, then forgets them.
        QCoreApplication::processEvents();
        m_announced.clear();
    }

    // The full bus name, unique to this process; m_player is the short form that playerctl's -p
    // takes.
    QString m_name;
    QString m_player;
    QTemporaryDir m_coverDir;
    test::FakeServer m_server;
    std::unique_ptr<test::TestSettings> m_settings;
    test::FakeAudioBackend *m_backend = nullptr;
    std::unique_ptr<CalyraAudioHandler> m_handler;
    std::unique_ptr<CompositionRoot> m_root;
    std::unique_ptr<TransportControls> m_transport;
    std::unique_ptr<CoverImageCache> m_covers;
    std::unique_ptr<CoverFile> m_coverFile;
    std::unique_ptr<MediaSession> m_session;
    std::unique_ptr<MprisMediaControls> m_controls;
    // Player property changes and Seeked positions as received from the bus, cleared after setup
    // and by settle().
    QList<QVariantMap> m_announced;
    QList<qlonglong> m_seeked;
    // Counts of Raise and Quit calls, reset to zero in cleanup.
    int m_raised = 0;
    int m_quit = 0;
};

CALYRA_TEST_MAIN(MprisTest)
#include "tst_mpris.moc"
