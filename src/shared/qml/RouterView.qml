import QtQuick
import QtQuick.Controls
import Calyra.App

// The router's top level: the splash and login screens (and unknown locations) each on their
// own, every other route inside one AppShell, which keeps its own page stack.
SmoothStackView {
    id: view

    property string shownKey: ""

    function keyOfCurrent() {
        return App.router.inShell ? "shell" : "page:" + App.router.location
    }

    function sync(animated) {
        const key = keyOfCurrent()
        if (key === view.shownKey)
            return
        view.shownKey = key
        const router = App.router
        const component = router.inShell ? shellComponent : pageComponent
        const properties = router.inShell ? {} : {
            location: router.location,
            routeName: router.routeName,
            params: router.params
        }
        if (view.depth === 0)
            view.push(component, properties, StackView.Immediate)
        else
            view.replace(null, component, properties, animated ? StackView.ReplaceTransition : StackView.Immediate)
    }

    Component.onCompleted: sync(false)

    Connections {
        target: App.router
        function onNavigated() { view.sync(true) }
    }

    Component {
        id: shellComponent
        AppShell {}
    }
    Component {
        id: pageComponent
        RoutePage {}
    }
}
