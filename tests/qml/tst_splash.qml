import QtQuick
import QtTest
import Calyra.App
import Calyra.Test

Item {
    id: root
    width: 800
    height: 600
    visible: true

    readonly property string bootstrapPath: "/api/calyra/apps/v2/bootstrap"
    readonly property string themePath: "/api/calyra/apps/v2/theme"

    Component {
        id: splashComponent
        SplashScreen {}
    }

    SignalSpy {
        id: navigations
        target: App.router
        signalName: "navigated"
    }

    TestCase {
        name: "Splash"
        when: windowShown

        function init() {
            TestServer.reset()
            TestApp.signIn()
            App.router.go("/settings")
            navigations.clear()
        }

        function createSplash() {
            const splash = createTemporaryObject(splashComponent, root, { width: root.width, height: root.height })
            verify(splash)
            return splash
        }

        function test_errorLayouts_data() {
            return [
                { tag: "network failure", script: () => TestServer.fault(root.bootstrapPath, "close"),
                  offline: true, signIn: false, message: /^Connexion impossible : / },
                { tag: "unauthorized", script: () => {
                    TestServer.status(root.bootstrapPath, 401)
                    TestServer.status("/api/auth/refresh", 401)
                  }, offline: false, signIn: true, message: /^Authentification requise\.$/ },
                { tag: "type error", script: () => TestServer.envelope(root.bootstrapPath, { api_version: 2 }),
                  offline: false, signIn: false, message: /apiVersion/ }
            ]
        }

        function test_errorLayouts(data) {
            data.script()
            TestApp.refreshBootstrap()
            const splash = createSplash()
            verify(findChild(splash, "splashError").visible)
            verify(!findChild(splash, "splashLoading").visible)
            verify(findChild(splash, "retryButton").visible)
            compare(findChild(splash, "offlineButton").visible, data.offline)
            compare(findChild(splash, "signInButton").visible, data.signIn)
            const message = findChild(splash, "errorMessage").text
            verify(data.message.test(message), message)
            verify(App.router.location !== "/home")
        }

        function test_retryKeepsTheErrorUntilItsResult() {
            TestServer.envelope(root.bootstrapPath, { api_version: 2 })
            TestApp.refreshBootstrap()
            const splash = createSplash()
            TestServer.envelope(root.bootstrapPath, {}, 300)
            mouseClick(findChild(splash, "retryButton"))
            verify(splash.controller.bootstrap.loading)
            verify(findChild(splash, "splashError").visible)
            tryCompare(App.router, "location", "/home")
        }

        function test_syncsThePaletteThenGoesHomeOnce() {
            TestServer.envelope(root.bootstrapPath, {})
            TestApp.refreshBootstrap()
            const splash = createSplash()
            tryCompare(App.router, "location", "/home")
            compare(navigations.count, 1)
            compare(TestServer.count(root.themePath), 1)

            // A rebuild with data after the navigation goes nowhere.
            App.router.go("/settings")
            TestApp.refreshBootstrap()
            wait(0)
            compare(App.router.location, "/settings")
            compare(TestServer.count(root.themePath), 1)
        }
    }
}
