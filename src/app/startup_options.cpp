/*
 * Turns the command-line arguments into a StartupCommand. A parse error, help and version each end
 * the run with a status and text. A valid --server value becomes a trimmed override. The checks
 * run in that order and return at the first that applies, so a bad --server next to --help still
 * yields the help text.
 */
#include "app/startup_options.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QUrl>

namespace calyra {

std::optional<QString> serverUrlProblem(const QString &url)
{
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("--server needs a URL, such as https://music.example.org");
    // StrictMode makes malformed input fail isValid instead of being corrected.
    const QUrl parsed(trimmed, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QStringLiteral("--server %1: not an http or https URL").arg(trimmed);
    // Input such as "https:foo" has a valid scheme but no host, and is caught here.
    if (parsed.host().isEmpty())
        return QStringLiteral("--server %1: the URL has no host").arg(trimmed);
    return std::nullopt;
}

StartupCommand parseStartupOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Calyra music player"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("Use this server for this run only; nothing is saved."),
                                    QStringLiteral("URL"));
    parser.addOption(server);

    StartupCommand command;
    if (!parser.parse(arguments)) {
        command.exitCode = usageExitCode;
        command.message = parser.errorText();
        return command;
    }
    // help-all is checked by name, since no option object for it is held here.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        command.exitCode = 0;
        command.message = parser.helpText();
        return command;
    }
    if (parser.isSet(version)) {
        command.exitCode = 0;
        command.message = QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                        QCoreApplication::applicationVersion());
        return command;
    }
    if (parser.isSet(server)) {
        const QString url = parser.value(server);
        if (const auto problem = serverUrlProblem(url)) {
            command.exitCode = usageExitCode;
            command.message = *problem;
            return command;
        }
        // The trimmed form is stored, the same text that was validated.
        command.options.serverUrlOverride = url.trimmed();
    }
    return command;
}

} // namespace calyra
