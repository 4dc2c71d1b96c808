/*
 * Parses the command line into demo options, starts the demo server on loopback and prints its
 * base URL on standard output. Bad arguments exit with 2 and a failed start with 1. Otherwise the
 * process runs the Qt event loop until killed.
 */
#include "demo_server.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTextStream>

using namespace calyra::demo;

int main(int argc, char *argv[])
{
    // Covers are painted with fonts, which needs a GUI application, but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("calyra-demo-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Demo music server for Calyra, on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (default 8765)."),
                                        QStringLiteral("N"), QStringLiteral("8765"));
    const QCommandLineOption ttlOption(QStringLiteral("token-ttl"),
                                       QStringLiteral("Lifetime of access tokens in seconds (default 120)."),
                                       QStringLiteral("SECONDS"), QStringLiteral("120"));
    const QCommandLineOption offerOption(QStringLiteral("offer-update"),
                                         QStringLiteral("Make the update store offer a newer version."));
    const QCommandLineOption corruptOption(QStringLiteral("corrupt-update"),
                                           QStringLiteral("Announce a SHA-256 the offered file does not have."));
    const QCommandLineOption noResumeOption(QStringLiteral("no-resume"),
                                            QStringLiteral("Start without a playback to resume."));
    const QCommandLineOption resumeTrackOption(
        QStringLiteral("resume-track"),
        QStringLiteral("Offer this track, from its start, as the playback to resume (even with --no-resume)."),
        QStringLiteral("ID"));
    const QCommandLineOption verboseOption(QStringLiteral("verbose"), QStringLiteral("Print every request."));
    const QCommandLineOption tracksOption(
        QStringLiteral("tracks"),
        QStringLiteral("Fill the catalogue with generated tracks up to N (default: the 31 hand-written ones)."),
        QStringLiteral("N"));
    const QCommandLineOption favouritesOption(
        QStringLiteral("favorites"),
        QStringLiteral("Make the catalogue's first N tracks the favourites (default: a hand-picked few)."),
        QStringLiteral("N"));
    parser.addOptions({portOption, ttlOption, offerOption, corruptOption, noResumeOption, resumeTrackOption,
                       verboseOption, tracksOption, favouritesOption});
    // Handles --help and unknown options itself, exiting before any option is read below.
    parser.process(app);

    QTextStream err(stderr);
    DemoOptions options;
    bool ok = false;
    // Text that is not a non-negative number, or a value above 65535, is rejected before narrowing
    // to 16 bits.
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        err << "invalid --port: " << parser.value(portOption) << Qt::endl;
        return 2;
    }
    options.port = static_cast<quint16>(port);
    options.tokenTtlSeconds = parser.value(ttlOption).toInt(&ok);
    // Zero and negative lifetimes are refused, so a token always lasts at least one second.
    if (!ok || options.tokenTtlSeconds < 1) {
        err << "invalid --token-ttl: " << parser.value(ttlOption) << Qt::endl;
        return 2;
    }
    options.corruptUpdate = parser.isSet(corruptOption);
    // A corrupt digest only matters if an update is offered, so --corrupt-update implies
    // --offer-update.
    options.offerUpdate = parser.isSet(offerOption) || options.corruptUpdate;
    options.resume = !parser.isSet(noResumeOption);
    // Empty when the option is absent, which start treats as "use the usual resume point".
    options.resumeTrack = parser.value(resumeTrackOption);
    options.verbose = parser.isSet(verboseOption);
    if (parser.isSet(tracksOption)) {
        options.tracks = parser.value(tracksOption).toInt(&ok);
        // Accepted range is 0 to 10,000,000. Without the option tracks stays 0, which leaves the
        // hand-written catalogue alone.
        if (!ok || options.tracks < 0 || options.tracks > 10'000'000) {
            err << "invalid --tracks: " << parser.value(tracksOption) << Qt::endl;
            return 2;
        }
    }
    if (parser.isSet(favouritesOption)) {
        // Left unset without the option, so the hand-picked favourites apply. An explicit 0 means
        // no favourites.
        options.favourites = parser.value(favouritesOption).toInt(&ok);
        if (!ok || *options.favourites < 0) {
            err << "invalid --favorites: " << parser.value(favouritesOption) << Qt::endl;
            return 2;
        }
    }

    DemoServer server(options);
    if (!server.start()) {
        err << server.errorString() << Qt::endl;
        return 1;
    }
    // The URL is the only thing written to standard output at startup, so a launching script can
    // read it.
    QTextStream(stdout) << server.baseUrl() << Qt::endl;
    return app.exec();
}
