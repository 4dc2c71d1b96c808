#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

namespace calyra {

// One location of the application: a path pattern whose ":id" segment is a parameter.
struct RouteDefinition
{
    QString pattern;
    QString name;
    // Shown inside the navigation shell.
    bool inShell = false;
};

// What a location resolves to. An unmatched location has an empty name.
struct RouteMatch
{
    QString location; // path and query, as navigated to
    QString path;     // without query, without a trailing slash
    QString name;
    QVariantMap params; // path parameters, decoded
    QVariantMap query;
    bool inShell = false;

    [[nodiscard]] bool matched() const { return !name.isEmpty(); }
    friend bool operator==(const RouteMatch &, const RouteMatch &) = default;
};

// Every route, top-level order: "/", the shell's routes, "/login".
[[nodiscard]] const QList<RouteDefinition> &routeTable();

// Resolves a location ("/catalog/album/42?x=1"); segments must match one for one.
[[nodiscard]] RouteMatch matchLocation(const QString &location);

// The location of a named route with its parameters (encoded); empty when the name is unknown
// or a parameter is missing.
[[nodiscard]] QString locationOfRoute(const QString &name, const QVariantMap &params = {});

} // namespace calyra
