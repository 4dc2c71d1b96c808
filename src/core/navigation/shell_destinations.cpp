/*
 * Builds the shell's fixed list of navigation destinations, each with a translated label, an
 * outlined and a selected icon name and a route, and maps a route back to the index of the
 * destination to highlight. The indices returned by destinationIndexFromLocation must follow the
 * order of that list.
 */
#include "core/navigation/shell_destinations.h"

#include <QCoreApplication>

namespace calyra {

namespace {

// Gives tr() the ShellDestination translation context for the labels below.
struct Text
{
    Q_DECLARE_TR_FUNCTIONS(ShellDestination)
};

} // namespace

QList<ShellDestination> shellDestinations()
{
    return {
        {Text::tr("Accueil"), QStringLiteral("home_outlined"), QStringLiteral("home_rounded"), QStringLiteral("/home")},
        {Text::tr("Explorer"), QStringLiteral("search_outlined"), QStringLiteral("search_rounded"),
         QStringLiteral("/catalog")},
        {Text::tr("Lecteur"), QStringLiteral("play_circle_outline_rounded"), QStringLiteral("play_circle_fill_rounded"),
         QStringLiteral("/player")},
        {Text::tr("Tessel"), QStringLiteral("graphic_eq_outlined"), QStringLiteral("graphic_eq_rounded"),
         QStringLiteral("/tessel")},
        {Text::tr("Profil"), QStringLiteral("person_outline_rounded"), QStringLiteral("person_rounded"),
         QStringLiteral("/settings")},
    };
}

int destinationIndexFromLocation(const QString &path)
{
    const auto startsWith = [&path](const char *prefix) { return path.startsWith(QLatin1String(prefix)); };
    // These are prefix tests, so "/catalog/42" and "/search?q=x" both give 1.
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
