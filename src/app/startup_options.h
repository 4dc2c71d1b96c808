#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace calyra {

// What the command line asks of this run. Nothing here is ever stored.
struct StartupOptions
{
    // --server URL: the server to use for this run instead of the stored one.
    std::optional<QString> serverUrlOverride;
};

// The command line read: either options for the run, or an end before it (--help, --version,
// a refusal) with its status and the text to print.
struct StartupCommand
{
    StartupOptions options;
    // Set when the run must end at once with this status.
    std::optional<int> exitCode;
    // For standard output with status 0, else one line for standard error.
    QString message;
};

// The status for a command line that cannot be followed.
inline constexpr int usageExitCode = 2;

// Needs the application object (for its name and version). Prints nothing and never exits.
[[nodiscard]] StartupCommand parseStartupOptions(const QStringList &arguments);

// Why `url` cannot be the server (an http or https address with a host); none when it can.
[[nodiscard]] std::optional<QString> serverUrlProblem(const QString &url);

} // namespace calyra
