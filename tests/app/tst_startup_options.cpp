/*
 * Checks parseStartupOptions against a table of command lines. Each row gives the arguments, the
 * expected exit code, the expected server override and a piece of the expected message.
 * initTestCase fixes the application name and version first, so the help and version texts have
 * known content. Each row runs the parser once and compares all three results, and any row that
 * refuses its input must also produce a single-line message.
 */
#include "app/startup_options.h"

#include <QCoreApplication>
#include <QTest>

using namespace calyra;

class StartupOptionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before any row. The version row expects "Calyra 1.2.3", which matches these two
    // values.
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Calyra"));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
    }

    // Exit code 0 marks help or version output and 2 a refused command line. An empty server means
    // no override may be set. An empty messagePart checks nothing, since every string contains the
    // empty one.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode"); // -1: the run goes on
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("messagePart");

        QTest::newRow("nothing") << QStringList{} << -1 << ""
                                 << "";
        QTest::newRow("https server") << QStringList{"--server", "https://music.example.org"} << -1
                                      << "https://music.example.org"
                                      << "";
        // The value after '=' carries spaces on both sides, and the expected server has them
        // removed while the trailing path slash stays.
        QTest::newRow("http with port and path, trimmed")
            << QStringList{"--server= http://127.0.0.1:8765/x/ "} << -1 << "http://127.0.0.1:8765/x/"
            << "";
        QTest::newRow("scheme in capitals")
            << QStringList{"--server", "HTTPS://Music.example.org"} << -1 << "HTTPS://Music.example.org"
            << "";
        QTest::newRow("help") << QStringList{"--help"} << 0 << ""
                              << "--server <URL>";
        QTest::newRow("help, short") << QStringList{"-h"} << 0 << ""
                                     << "--version";
        QTest::newRow("version") << QStringList{"--version"} << 0 << ""
                                 << "Calyra 1.2.3";
        QTest::newRow("no scheme") << QStringList{"--server", "localhost:8080"} << 2 << ""
                                   << "not an http or https URL";
        QTest::newRow("other scheme") << QStringList{"--server", "ftp://music.example.org"} << 2 << ""
                                      << "not an http or https URL";
        QTest::newRow("no host") << QStringList{"--server", "https://"} << 2 << ""
                                 << "has no host";
        QTest::newRow("file") << QStringList{"--server", "file:///etc/passwd"} << 2 << ""
                              << "not an http or https URL";
        QTest::newRow("space in host") << QStringList{"--server", "http://exa mple.org"} << 2 << ""
                                       << "not an http or https URL";
        // Whitespace alone counts as no URL at all, so this row gets "needs a URL" rather than the
        // scheme refusal.
        QTest::newRow("empty") << QStringList{"--server", "  "} << 2 << ""
                               << "needs a URL";
        QTest::newRow("missing value") << QStringList{"--server"} << 2 << ""
                                       << "Missing value";
        QTest::newRow("unknown option") << QStringList{"--colour"} << 2 << ""
                                        << "Unknown option";
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, server);
        QFETCH(QString, messagePart);
        // The parser takes the whole argument list with the program name first, so the rows list
        // only what follows it.
        arguments.prepend(QStringLiteral("calyra"));
        const StartupCommand command = parseStartupOptions(arguments);
        // An absent exit code becomes -1, matching rows whose run goes on; the next line likewise
        // turns an absent override into the empty string.
        QCOMPARE(command.exitCode.value_or(-1), exitCode);
        QCOMPARE(command.options.serverUrlOverride.value_or(QString()), server);
        QVERIFY2(command.message.contains(messagePart), qPrintable(command.message));
        // A refusal is one line.
        if (exitCode > 0)
            QVERIFY2(!command.message.trimmed().contains(QLatin1Char('\n')), qPrintable(command.message));
    }
};

CALYRA_TEST_GUILESS_MAIN(StartupOptionsTest)
#include "tst_startup_options.moc"
