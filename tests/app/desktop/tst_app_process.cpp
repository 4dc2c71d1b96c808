/*
 * Launches the built program as a separate process, with an offscreen platform and XDG directories
 * inside a temporary home. It checks exit codes and output for accepted and refused command lines.
 * With a D-Bus session, it checks that a second start raises the first, that a start with --server
 * is refused, that Raise and Quit work over the bus, and that both bus names go away when the
 * first run ends. run() waits for a process to finish, while start() only launches one, so the
 * long-lived first instance stays up while shorter runs come and go.
 */
#include "app/desktop/dbus_single_instance.h"
#include "app/desktop/mpris_media_controls.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace calyra;

namespace {

// The result of one finished run; exitCode -1 with empty text marks a run killed after the
// timeout.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

// The built calyra program: its command line, one run per desktop session, and its media
// controls on the session bus.
class AppProcessTest : public QObject
{
    Q_OBJECT

private:
    QProcessEnvironment environment() const
    {
        // Starts from the test's own environment, so the session bus address and any sanitizer
        // options reach the program.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Enables info output for the calyra.desktop logging category in the child.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("calyra.desktop.info=true"));
        // Each XDG directory points into the temporary home, so no run touches the real settings,
        // caches or data.
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            env.insert(QString::fromLatin1(name), m_home.filePath(QString::fromLatin1(name)));
        // Private to the owner, as the platform wants it; it then says nothing about it.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
        // Under AddressSanitizer: the suppressions for Qt's own leaks name Qt frames, which only a
        // full unwind finds (Qt keeps no frame pointers).
        if (const QString asan = env.value(QStringLiteral("ASAN_OPTIONS")); !asan.isEmpty())
            env.insert(QStringLiteral("ASAN_OPTIONS"), asan + QStringLiteral(":fast_unwind_on_malloc=0"));
        return env;
    }

    void start(QProcess &process, const QStringList &arguments) const
    {
        process.setProcessEnvironment(environment());
        // CALYRA_APP_BINARY is a macro expanding to a string literal, as QStringLiteral requires.
        process.start(QStringLiteral(CALYRA_APP_BINARY), arguments);
    }

    Run run(const QStringList &arguments) const
    {
        QProcess process;
        // The spy exists before the start, so an immediate exit is not missed.
        QSignalSpy finished(&process, &QProcess::finished);
        start(process, arguments);
        // After 30 seconds the process is killed and reaped, and the default Run with exit code -1
        // fails the caller's comparisons.
        if (!finished.wait(30000)) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    static bool registered(const char *name)
    {
        // Asks the bus daemon whether any connection currently owns the name.
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(QString::fromLatin1(name));
    }

private Q_SLOTS:
    // Refusals end before anything is set up, bus or not.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // Rows that succeed expect exit 0, a fragment of standard output and empty standard error;
        // refusals expect exit 2, no particular output and this exact error text.
        QTest::newRow("help") << QStringList{"--help"} << 0 << "--server <URL>"
                              << "";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "Calyra "
                                 << "";
        QTest::newRow("not http") << QStringList{"--server", "ftp://music.example.org"} << 2 << ""
                                  << "calyra: --server ftp://music.example.org: not an http or https URL\n";
        QTest::newRow("no host") << QStringList{"--server", "http://"} << 2 << ""
                                 << "calyra: --server http://: the URL has no host\n";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << ""
                                        << "calyra: Unknown option 'bogus'.\n";
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const Run result = run(arguments);
        QCOMPARE(result.exitCode, exitCode);
        // The out column is matched as a substring, and an empty string matches any output.
        QVERIFY2(result.out.contains(out), qPrintable(result.out));
        // On success, standard error must be empty; on a refusal it must equal the expected line
        // exactly, newline included.
        if (exitCode == 0)
            QCOMPARE(result.err, QString());
        else
            QCOMPARE(result.err, err);
    }

    void aSecondStartRaisesTheFirst()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("needs a D-Bus session: run it through scripts/test.sh");
        // The name must be free before the first start, or the first run would itself act as a
        // second start.
        QVERIFY(!registered(DBusSingleInstance::serviceName));
        QProcess first;
        first.setProcessChannelMode(QProcess::SeparateChannels);
        start(first, {"--server", "http://127.0.0.1:9"});
        QString log;
        // Appends whatever standard error has arrived since the last call, then counts over the
        // whole log, so the count only grows as the first run writes.
        auto logged = [&](const QString &line) {
            log += QString::fromUtf8(first.readAllStandardError());
            return log.count(line);
        };
        QTRY_VERIFY_WITH_TIMEOUT(registered(DBusSingleInstance::serviceName), 30000);
        // The media controls come once the window shows.
        QTRY_VERIFY_WITH_TIMEOUT(registered(MprisMediaControls::serviceName), 30000);

        // A second start without arguments exits 0 silently, and the first run logs exactly one
        // raise.
        const Run second = run({});
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(second.err, QString());
        QTRY_COMPARE_WITH_TIMEOUT(logged("raised the window on request"), 1, 10000);

        const Run withServer = run({"--server", "http://127.0.0.1:8765"});
        // With --server, the second start exits 1, and its error output is the refusal line and
        // nothing more.
        QCOMPARE(withServer.exitCode, 1);
        const QString refusal = QStringLiteral(
            "calyra: Calyra is already running; --server applies only when starting it.");
        QVERIFY2(withServer.err.startsWith(refusal), qPrintable(withServer.err));
        QCOMPARE(withServer.err.count('\n'), 1);

        QProcess raise;
        // Calls MPRIS Raise on the well-known name; a second logged raise shows the bus method
        // reaches the same window action.
        raise.start(QStringLiteral("dbus-send"),
                    {"--session", "--print-reply", "--dest=org.mpris.MediaPlayer2.calyra", "/org/mpris/MediaPlayer2",
                     "org.mpris.MediaPlayer2.Raise"});
        QVERIFY(raise.waitForFinished(10000));
        QCOMPARE(raise.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(logged("raised the window on request"), 2, 10000);
        // The shorter text matches the same lines; a count still at 2 shows the refused --server
        // start added no raise.
        QCOMPARE(logged("the window on request"), 2); // the refused start did not raise it

        // The spy is attached before Quit is sent, so the exit cannot slip by.
        QSignalSpy ended(&first, &QProcess::finished);
        QProcess quit;
        quit.start(QStringLiteral("dbus-send"),
                   {"--session", "--print-reply", "--dest=org.mpris.MediaPlayer2.calyra", "/org/mpris/MediaPlayer2",
                    "org.mpris.MediaPlayer2.Quit"});
        QVERIFY(quit.waitForFinished(10000));
        QCOMPARE(quit.exitCode(), 0);
        // Quit must end the first run normally, with code 0.
        QVERIFY(ended.wait(30000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        // The names go with the run; a new start would be the first again.
        QTRY_VERIFY(!registered(DBusSingleInstance::serviceName));
        QTRY_VERIFY(!registered(MprisMediaControls::serviceName));
    }

private:
    // The temporary home shared by every run in this test; QTemporaryDir removes it when the test
    // object is destroyed.
    QTemporaryDir m_home;
};

CALYRA_TEST_GUILESS_MAIN(AppProcessTest)
#include "tst_app_process.moc"
