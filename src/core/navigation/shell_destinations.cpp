#include "core/navigation/shell_destinations.h"

namespace calyra {

const QList<ShellDestination> &shellDestinations()
{
    static const QList<ShellDestination> destinations{
        {QStringLiteral("Accueil"), QStringLiteral("home_outlined"), QStringLiteral("home_rounded"),
         QStringLiteral("/home")},
        {QStringLiteral("Explorer"), QStringLiteral("search_outlined"), QStringLiteral("search_rounded"),
         QStringLiteral("/catalog")},
        {QStringLiteral("Lecteur"), QStringLiteral("play_circle_outline_rounded"),
         QStringLiteral("play_circle_fill_rounded"), QStringLiteral("/player")},
        {QStringLiteral("Tessel"), QStringLiteral("graphic_eq_outlined"), QStringLiteral("graphic_eq_rounded"),
         QStringLiteral("/tessel")},
        {QStringLiteral("Profil"), QStringLiteral("person_outline_rounded"), QStringLiteral("person_rounded"),
         QStringLiteral("/settings")},
    };
    return destinations;
}

int destinationIndexFromLocation(const QString &path)
{
    const auto startsWith = [&path](const char *prefix) { return path.startsWith(QLatin1String(prefix)); };
    if (startsWith("/catalog") || startsWith("/search") || startsWith("/library"))
        return 1;
    if (startsWith("/player"))
        return 2;
    if (startsWith("/tessel"))
        return 3;
    if (startsWith("/settings"))
        return 4;
    return 0;
}

} // namespace calyra
