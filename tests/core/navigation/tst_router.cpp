/*
 * Tests route matching, the building of route locations, destination indexes, layout breakpoints
 * and the Router's behaviour as the sign-in state changes. The Session helper holds a token in an
 * optional. Its SessionState reads the token through a getter lambda, so a test changes the
 * signed-in state by calling store(). matchLocation and locationOfRoute are checked against each
 * other in both directions. Router is always built over session.state, so the token has to be
 * stored before the Router is made whenever a test needs to start signed in.
 */
#include "core/navigation/responsive_breakpoints.h"
#include "core/navigation/router.h"
#include "core/session/session_state.h"

#include <QSignalSpy>
#include <QTest>

#include <optional>

using namespace calyra;

namespace {

// A session whose stored token the test sets directly.
struct Session
{
    // The value the state's getter returns; nullopt stands for no stored token.
    std::optional<QString> token;
    // Declared after token, so token already exists when the getter is set up. The lambda captures
    // this and reads token on each call, so the state always sees this Session's current value.
    SessionState state{[this] { return token; }};

    // Writes the token and then tells the state, so any re-read done during invalidation already
    // sees the new value.
    void store(std::optional<QString> value)
    {
        token = std::move(value);
        state.invalidateAuthToken();
    }
};

} // namespace

class RouterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An empty name means no route matched; in that case the id is empty and inShell is false.
    void matchesLocations_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("inShell");
        QTest::newRow("splash") << "/"
                                << "splash"
                                << "" << false;
        QTest::newRow("login") << "/login"
                               << "login"
                               << "" << false;
        QTest::newRow("home") << "/home"
                              << "home"
                              << "" << true;
        QTest::newRow("track detail") << "/catalog/t1"
                                      << "track-detail"
                                      << "t1" << true;
        // The expected id "a/1" shows that %2F is decoded into the id and is not taken as a path
        // separator.
        QTest::newRow("album detail") << "/catalog/album/a%2F1"
                                      << "album-detail"
                                      << "a/1" << true;
        // "album" without a following segment is not the album route; the two segments match the
        // track pattern instead, with "album" as the id.
        QTest::newRow("a track named album") << "/catalog/album"
                                             << "track-detail"
                                             << "album" << true;
        // The query string does not affect matching or the id.
        QTest::newRow("playlist detail, query") << "/library/playlist/p9?from=home"
                                                << "playlist-detail"
                                                << "p9" << true;
        // A trailing slash is accepted on a route without parameters. The next row shows that a
        // detail route with an empty id does not match.
        QTest::newRow("trailing slash") << "/player/"
                                        << "player"
                                        << "" << true;
        QTest::newRow("detail without id") << "/library/playlist/"
                                           << ""
                                           << "" << false;
        QTest::newRow("unknown") << "/nowhere"
                                 << ""
                                 << "" << false;
    }

    void matchesLocations()
    {
        QFETCH(QString, location);
        QFETCH(QString, name);
        QFETCH(QString, id);
        QFETCH(bool, inShell);
        const RouteMatch match = matchLocation(location);
        QCOMPARE(match.name, name);
        // When there is no id, value() returns an invalid QVariant whose toString is empty, so
        // those rows compare against "".
        QCOMPARE(match.params.value(QStringLiteral("id")).toString(), id);
        QCOMPARE(match.inShell, inShell);
        // Round trip: for "a/1", locationOfRoute must encode the id again so that matching gives
        // back the same params.
        if (!id.isEmpty())
            QCOMPARE(matchLocation(locationOfRoute(name, match.params)).params, match.params);
    }

    void namedLocationsNeedTheirParameter()
    {
        // The id is percent-encoded, so a space becomes %20.
        QCOMPARE(locationOfRoute(QStringLiteral("album-detail"), {{QStringLiteral("id"), QStringLiteral("a b")}}),
                 QStringLiteral("/catalog/album/a%20b"));
        QCOMPARE(locationOfRoute(QStringLiteral("splash")), QStringLiteral("/"));
        // A route that needs an id but gets none, and an unknown name, both give an empty
        // location.
        QVERIFY(locationOfRoute(QStringLiteral("album-detail")).isEmpty());
        QVERIFY(locationOfRoute(QStringLiteral("nope")).isEmpty());
    }

    // The index follows the top-level section: catalog, search and library all map to 1, and
    // splash and unknown paths fall back to 0.
    void destinationIndexPerLocation_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("index");
        QTest::newRow("home") << "/home" << 0;
        QTest::newRow("splash") << "/" << 0;
        QTest::newRow("catalog detail") << "/catalog/album/1" << 1;
        QTest::newRow("search") << "/search" << 1;
        QTest::newRow("library playlist") << "/library/playlist/7" << 1;
        QTest::newRow("player") << "/player" << 2;
        QTest::newRow("tessel") << "/tessel" << 3;
        QTest::newRow("settings") << "/settings" << 4;
        QTest::newRow("unknown") << "/elsewhere" << 0;
    }

    void destinationIndexPerLocation()
    {
        QFETCH(QString, path);
        QFETCH(int, index);
        QCOMPARE(Router::indexFromLocation(path), index);
    }

    // Rail use does not depend on width alone: 720x719 gets a rail but 900x900 does not. At
    // 1100x1200 the window counts as desktop even though it is portrait.
    void breakpoints_data()
    {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<bool>("rail");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<bool>("desktop");
        QTest::newRow("1000x700 landscape") << QSizeF(1000, 700) << true << false << false;
        QTest::newRow("1080x720") << QSizeF(1080, 720) << true << true << false;
        QTest::newRow("1100 wide, portrait") << QSizeF(1100, 1200) << true << true << true;
        QTest::newRow("700x900") << QSizeF(700, 900) << false << false << false;
        QTest::newRow("720x719") << QSizeF(720, 719) << true << false << false;
        QTest::newRow("900 square") << QSizeF(900, 900) << false << false << false;
    }

    void breakpoints()
    {
        QFETCH(QSizeF, window);
        QFETCH(bool, rail);
        QFETCH(bool, extended);
        QFETCH(bool, desktop);
        QCOMPARE(ResponsiveBreakpoints::useRailNavigation(window), rail);
        // Extended is only checked where a rail is used, so rows without a rail expect false
        // whatever extendedRail would return.
        QCOMPARE(rail && ResponsiveBreakpoints::extendedRail(window), extended);
        QCOMPARE(ResponsiveBreakpoints::isDesktop(window), desktop);
    }

    // When signed out, the router starts at /login and sends both go and push there. The stack
    // never grows past one entry.
    void signedOutEverythingLeadsToLogin()
    {
        Session session;
        Router router(session.state);
        QCOMPARE(router.location(), QStringLiteral("/login"));
        router.go(QStringLiteral("/catalog/album/1"));
        QCOMPARE(router.location(), QStringLiteral("/login"));
        router.push(QStringLiteral("/home"));
        QCOMPARE(router.location(), QStringLiteral("/login"));
        QCOMPARE(router.depth(), 1);
    }

    void pushAndPopStayInsideTheShell()
    {
        Session session;
        session.store(QStringLiteral("t"));
        Router router(session.state);
        // With a token stored before construction, the router starts at the splash screen.
        QCOMPARE(router.location(), QStringLiteral("/"));
        QSignalSpy navigated(&router, &Router::navigated);

        router.push(QStringLiteral("/home")); // from outside the shell: replaces
        router.push(QStringLiteral("/catalog/album/1"));
        QCOMPARE(router.depth(), 2);
        QCOMPARE(router.destinationIndex(), 1);
        QVERIFY(router.pop());
        QCOMPARE(router.location(), QStringLiteral("/home"));
        QVERIFY(!router.pop());
        // Going to the current location emits nothing; the expected list has no entry for it.
        router.go(QStringLiteral("/home")); // already all there is
        // Leaving the shell replaces the stack, so the depth drops back to 1.
        router.push(QStringLiteral("/login"));
        QCOMPARE(router.depth(), 1);
        const QList<Router::Operation> expected{Router::Operation::Replace, Router::Operation::Push,
                                                Router::Operation::Pop, Router::Operation::Replace};
        QList<Router::Operation> seen;
        // Each spy entry holds the arguments of one emission, and the first argument is the
        // Operation.
        for (const auto &args : navigated)
            seen.append(args.at(0).value<Router::Operation>());
        QCOMPARE(seen, expected);
    }

    // Swapping one token for another must not move the router. Only a change between signed in and
    // signed out, or in the require-login flag, sends it to /login or restarts it at the splash
    // screen.
    void restartsOnlyWhenTheSignedInStateChanges()
    {
        Session session;
        session.store(QStringLiteral("t1"));
        Router router(session.state);
        router.go(QStringLiteral("/catalog/album/1"));

        // A refresh: one token for another.
        session.store(QStringLiteral("t2"));
        // The spy starts after the token swap; it is cleared before the count that matters.
        QSignalSpy navigated(&router, &Router::navigated);
        // Runs pending events, so any delayed reaction to the token swap would already have
        // happened before the location is checked.
        QTest::qWait(0);
        QCOMPARE(router.location(), QStringLiteral("/catalog/album/1"));

        // A failed request raises the flag: the login screen.
        session.state.setRequireLogin(true);
        QTRY_COMPARE(router.location(), QStringLiteral("/login"));
        QVERIFY(router.requireLogin());

        // Sign-in stores a token and clears the flag: one restart at the splash screen.
        navigated.clear();
        // Two changes in a row, a new token and then a cleared flag, must lead to exactly one
        // navigation.
        session.store(QStringLiteral("t3"));
        session.state.setRequireLogin(false);
        QTRY_COMPARE(router.location(), QStringLiteral("/"));
        // Gives a second restart the chance to arrive before the emissions are counted.
        QTest::qWait(0);
        QCOMPARE(navigated.size(), 1);

        // Sign-out.
        router.go(QStringLiteral("/settings"));
        session.store(std::nullopt);
        QTRY_COMPARE(router.location(), QStringLiteral("/login"));
    }
};

CALYRA_TEST_GUILESS_MAIN(RouterTest)
#include "tst_router.moc"
