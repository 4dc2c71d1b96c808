/*
 * Keeps the page stack of locations and reacts to the session. Each navigation call runs the
 * target through redirect() and matchLocation(). Then it either replaces the stack or appends to
 * it, and emits locationChanged followed by navigated. Session signals are coalesced into one
 * queued check. That check restarts at "/" only when the signed-in pair of booleans actually
 * changed.
 */
#include "core/navigation/router.h"

#include "core/navigation/shell_destinations.h"
#include "core/session/session_state.h"

#include <QLoggingCategory>

namespace calyra {

namespace {

const QString kInitialLocation = QStringLiteral("/");
const QString kLoginPath = QStringLiteral("/login");

Q_LOGGING_CATEGORY(lcNavigation, "calyra.navigation", QtWarningMsg)

} // namespace

Router::Router(SessionState &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_lastSignIn(signInState())
    , m_lastRequireLogin(requireLogin())
{
    // The stack is never empty from here on, which current() and the properties depend on. The
    // initial location goes through the same login redirect as later navigation.
    m_stack.append(matchLocation(redirect(kInitialLocation)));
    connect(&m_session, &SessionState::authTokenChanged, this, &Router::onSessionChanged);
    connect(&m_session, &SessionState::requireLoginChanged, this, &Router::onSessionChanged);
    qCInfo(lcNavigation).noquote() << "location" << location();
    connect(this, &Router::locationChanged, this,
            [this] { qCInfo(lcNavigation).noquote() << "location" << location(); });
}

int Router::destinationIndex() const
{
    return destinationIndexFromLocation(path());
}

QVariantList Router::destinations() const
{
    QVariantList list;
    for (const ShellDestination &d : shellDestinations()) {
        list.append(QVariantMap{{QStringLiteral("label"), d.label},
                                {QStringLiteral("icon"), d.icon},
                                {QStringLiteral("selectedIcon"), d.selectedIcon},
                                {QStringLiteral("location"), d.location}});
    }
    return list;
}

bool Router::requireLogin() const
{
    // Sign-in is required when the session flag is raised or no one is signed in.
    return m_session.requireLogin() || !m_session.signedIn();
}

Router::SignInState Router::signInState() const
{
    return {m_session.signedIn(), m_session.requireLogin()};
}

QString Router::redirect(const QString &location) const
{
    // The comparison uses the path, so "/login?next=x" passes through unchanged.
    if (requireLogin() && matchLocation(location).path != kLoginPath)
        return kLoginPath;
    return location;
}

void Router::go(const QString &location)
{
    replaceStack(matchLocation(redirect(location)));
}

void Router::goNamed(const QString &name, const QVariantMap &params)
{
    const QString location = locationOfRoute(name, params);
    if (!location.isEmpty())
        go(location);
}

void Router::push(const QString &location)
{
    RouteMatch target = matchLocation(redirect(location));
    // A page outside the shell is shown alone, and so is anything pushed while one is shown: both
    // replace the stack.
    if (!target.inShell || !inShell()) {
        replaceStack(std::move(target));
        return;
    }
    m_stack.append(std::move(target));
    Q_EMIT locationChanged();
    Q_EMIT navigated(Operation::Push);
}

void Router::pushNamed(const QString &name, const QVariantMap &params)
{
    const QString location = locationOfRoute(name, params);
    if (!location.isEmpty())
        push(location);
}

bool Router::pop()
{
    // The bottom page is never popped, so depth stays at least 1.
    if (m_stack.size() < 2)
        return false;
    m_stack.removeLast();
    Q_EMIT locationChanged();
    Q_EMIT navigated(Operation::Pop);
    return true;
}

int Router::indexFromLocation(const QString &path)
{
    return destinationIndexFromLocation(path);
}

QString Router::locationOf(const QString &name, const QVariantMap &params)
{
    return locationOfRoute(name, params);
}

void Router::replaceStack(RouteMatch top)
{
    // A single identical entry means nothing changes, so no signals fire. Equality includes
    // location and query, so "/home?x=1" after "/home" does replace the stack.
    if (m_stack.size() == 1 && m_stack.constFirst() == top)
        return;
    m_stack = {std::move(top)};
    Q_EMIT locationChanged();
    Q_EMIT navigated(Operation::Replace);
}

void Router::onSessionChanged()
{
    // requireLoginChanged fires only when the derived value flips, not on every session signal.
    if (requireLogin() != m_lastRequireLogin) {
        m_lastRequireLogin = requireLogin();
        Q_EMIT requireLoginChanged();
    }
    // Sign-in stores the token and clears the flag one after the other: one restart for both.
    if (m_restartQueued)
        return;
    // Further session signals before the queued call runs are folded into it.
    m_restartQueued = true;
    QMetaObject::invokeMethod(this, &Router::restartIfSignInChanged, Qt::QueuedConnection);
}

void Router::restartIfSignInChanged()
{
    m_restartQueued = false;
    const SignInState now = signInState();
    // A refresh that swaps one token for another keeps both booleans, so no restart happens.
    if (now == m_lastSignIn)
        return;
    m_lastSignIn = now;
    // Going to "/" redirects to "/login" when sign-in is now required.
    go(kInitialLocation);
}

} // namespace calyra
