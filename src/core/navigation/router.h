#pragma once

#include "core/navigation/route_table.h"

#include <QList>
#include <QObject>
#include <QVariantList>

namespace calyra {

class SessionState;

// The application's navigation: a stack of locations, the sign-in redirect, and a restart at "/"
// whenever the signed-in state changes (sign-in, sign-out, the require-login flag raised or
// cleared), but not when a refresh swaps one token for another.
//
// Pages outside the shell are always shown alone, so going to one, or pushing anything while
// one is shown, replaces the whole stack; push and pop stack pages inside the shell.
class Router : public QObject
{
    Q_OBJECT
    /// The location shown: path and optional query.
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    /// The path of the location, without query or trailing slash.
    Q_PROPERTY(QString path READ path NOTIFY locationChanged)
    /// The name of the route shown; empty when the location matches no route.
    Q_PROPERTY(QString routeName READ routeName NOTIFY locationChanged)
    /// Path parameters of the route shown ("id" for the detail routes).
    Q_PROPERTY(QVariantMap params READ params NOTIFY locationChanged)
    /// Query parameters of the location shown.
    Q_PROPERTY(QVariantMap query READ query NOTIFY locationChanged)
    /// True when the route shown lives inside the navigation shell.
    Q_PROPERTY(bool inShell READ inShell NOTIFY locationChanged)
    /// Pages on the stack; pop() removes the top one while there are two or more.
    Q_PROPERTY(int depth READ depth NOTIFY locationChanged)
    /// The shell destination lit for the location shown.
    Q_PROPERTY(int destinationIndex READ destinationIndex NOTIFY locationChanged)
    /// The shell's destinations: maps of label, icon, selectedIcon and location.
    Q_PROPERTY(QVariantList destinations READ destinations CONSTANT)
    /// True while every location but "/login" leads to the login screen.
    Q_PROPERTY(bool requireLogin READ requireLogin NOTIFY requireLoginChanged)

public:
    enum class Operation { Replace, Push, Pop };
    Q_ENUM(Operation)

    explicit Router(SessionState &session, QObject *parent = nullptr);

    [[nodiscard]] const RouteMatch &current() const { return m_stack.constLast(); }
    [[nodiscard]] const QList<RouteMatch> &stack() const { return m_stack; }
    [[nodiscard]] QString location() const { return current().location; }
    [[nodiscard]] QString path() const { return current().path; }
    [[nodiscard]] QString routeName() const { return current().name; }
    [[nodiscard]] QVariantMap params() const { return current().params; }
    [[nodiscard]] QVariantMap query() const { return current().query; }
    [[nodiscard]] bool inShell() const { return current().inShell; }
    [[nodiscard]] int depth() const { return int(m_stack.size()); }
    [[nodiscard]] int destinationIndex() const;
    [[nodiscard]] QVariantList destinations() const;
    [[nodiscard]] bool requireLogin() const;

    // The location actually shown for `location`: "/login" while sign-in is required.
    [[nodiscard]] QString redirect(const QString &location) const;

    // Replaces the stack with `location`. Nothing happens when that is already all there is.
    Q_INVOKABLE void go(const QString &location);
    // Does nothing for an unknown name or a missing parameter.
    Q_INVOKABLE void goNamed(const QString &name, const QVariantMap &params = {});
    Q_INVOKABLE void push(const QString &location);
    Q_INVOKABLE void pushNamed(const QString &name, const QVariantMap &params = {});
    // False when there is nothing below the current page.
    Q_INVOKABLE bool pop();

    Q_INVOKABLE static int indexFromLocation(const QString &path);
    Q_INVOKABLE static QString locationOf(const QString &name, const QVariantMap &params = {});

Q_SIGNALS:
    void locationChanged();
    // After the stack changed; views replace, push or pop their pages to match.
    void navigated(calyra::Router::Operation operation);
    void requireLoginChanged();

private:
    struct SignInState
    {
        bool signedIn = false;
        bool requireLoginFlag = false;
        friend bool operator==(const SignInState &, const SignInState &) = default;
    };

    [[nodiscard]] SignInState signInState() const;
    void onSessionChanged();
    void restartIfSignInChanged();
    void replaceStack(RouteMatch top);

    SessionState &m_session;
    QList<RouteMatch> m_stack;
    SignInState m_lastSignIn;
    bool m_lastRequireLogin = false;
    bool m_restartQueued = false;
};

} // namespace calyra
