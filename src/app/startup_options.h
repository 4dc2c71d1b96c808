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

// Needs the application object. Like any command-line tool, prints and exits on
// --help, --version or an unknown option.
[[nodiscard]] StartupOptions parseStartupOptions(const QStringList &arguments);

} // namespace calyra
