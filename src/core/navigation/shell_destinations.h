#pragma once

#include <QList>
#include <QString>

namespace calyra {

// One entry of the shell's navigation (rail or bottom bar).
struct ShellDestination
{
    QString label;
    QString icon;
    QString selectedIcon;
    QString location;
};

// "Accueil", "Explorer", "Lecteur", "Tessel", "Profil", in this order.
[[nodiscard]] QList<ShellDestination> shellDestinations();

// The destination lit for a path. Search and library have none of their own and light up
// "Explorer"; anything unknown lights up "Accueil".
[[nodiscard]] int destinationIndexFromLocation(const QString &path);

} // namespace calyra
