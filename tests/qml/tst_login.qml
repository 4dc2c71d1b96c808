import QtQuick
import QtTest
import Calyra.App
import Calyra.Test

Item {
    id: root
    width: 800
    height: 700
    visible: true

    readonly property string startPath: "/api/calyra/apps/v2/sso/start"
    readonly property string statusPath: "/api/calyra/apps/v2/sso/status"

    Component {
        id: loginComponent
        LoginScreen {}
    }

    SignalSpy {
        id: navigations
        target: App.router
        signalName: "navigated"
    }

    TestCase {
        name: "Login"
        when: windowShown

        function init() {
            TestServer.reset()
            TestApp.resetSso()
            TestApp.signOut()
            compare(App.router.location, "/login")
            TestServer.envelope(root.startPath, { authorize_url: "https://sso.example/authorize?client=calyra" })
            TestServer.envelope(root.statusPath, {})
            navigations.clear()
        }

        function cleanup() {
            TestApp.resetSso()
            TestApp.resetClock()
        }

        function createLogin() {
            const login = createTemporaryObject(loginComponent, root, { width: root.width, height: root.height })
            verify(login)
            return login
        }

        function test_signInThroughTheBrowserThenTheSplashOnce() {
            const login = createLogin()
            const button = findChild(login, "signInButton")
            verify(!findChild(login, "signInSpinner").running)
            mouseClick(button)

            tryCompare(App.sso, "phase", "waiting")
            compare(TestApp.launchedUrls, ["https://sso.example/authorize?client=calyra"])
            verify(!button.enabled)
            verify(findChild(login, "signInSpinner").running)
            compare(findChild(login, "signInLabel").text, "En attente du navigateur…")
            tryVerify(() => TestServer.count(root.statusPath) >= 2, 10000)
            const state = TestServer.requests(root.startPath)[0].query.state
            verify(/^[0-9a-f]{48}$/.test(state))
            for (const request of TestServer.requests(root.statusPath))
                compare(request.query.state, state)

            TestServer.envelope(root.statusPath, { access_token: "fresh", refresh_token: "r", expires_in: 3600 })
            tryCompare(App.sso, "phase", "done")
            compare(App.router.location, "/")
            verify(App.signedIn)
            wait(0)
            compare(navigations.count, 1)
            verify(!findChild(login, "signInSpinner").running)
        }

        // The client's time-outs shrink with the clock too: not so far that a loaded machine
        // misses them.
        function test_expiresAfterSixtyPolls() {
            TestApp.setClockScale(0.05)
            const login = createLogin()
            mouseClick(findChild(login, "signInButton"))
            tryCompare(App.sso, "error", "SSO expiré, réessaie.", 20000)
            compare(App.sso.phase, "error")
            tryVerify(() => TestServer.count(root.statusPath) === 60)
            const error = findChild(login, "ssoError")
            verify(error.visible)
            compare(error.text, "SSO expiré, réessaie.")
            verify(findChild(login, "signInButton").enabled)
            compare(findChild(login, "signInLabel").text, "Connexion avec Pellux")
            compare(App.router.location, "/login")
        }

        function test_enterSignsIn() {
            createLogin()
            keyClick(Qt.Key_Return)
            tryCompare(App.sso, "phase", "waiting")
            compare(TestApp.launchedUrls, ["https://sso.example/authorize?client=calyra"])
        }

        function test_startFailureShowsTheMessage() {
            TestServer.envelope(root.startPath, { authorize_url: "" })
            const login = createLogin()
            mouseClick(findChild(login, "signInButton"))
            tryCompare(App.sso, "phase", "error")
            compare(findChild(login, "ssoError").text, "Impossible de démarrer le SSO.")
            compare(TestApp.launchedUrls.length, 0)
        }
    }
}
