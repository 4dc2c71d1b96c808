#include "app/startup_options.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace calyra {

StartupOptions parseStartupOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Calyra music player"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("Use this server for this run only; nothing is saved."),
                                    QStringLiteral("URL"));
    parser.addOption(server);
    parser.process(arguments);

    StartupOptions options;
    if (parser.isSet(server) && !parser.value(server).trimmed().isEmpty())
        options.serverUrlOverride = parser.value(server);
    return options;
}

} // namespace calyra
