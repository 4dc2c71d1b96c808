import QtQuick
import Calyra.App

// Keyboard for a ListView or GridView: the view becomes one Tab stop; Up/Down (and in a grid
// Left/Right) move the current item, Page Up/Down by a screenful, Home/End to the ends, Enter
// activates the current item as a tap would. A click on an item makes it current and gives the
// view focus. The current item is ringed only while keys drive the view. Keys that reach the
// view from a text field or a header's control (a search entry, a button) are left alone.
//
// Adopt inside the view, with delegates that are no Tab stops of their own but take focus on a
// click (for a Control delegate: focusPolicy: Qt.ClickFocus), and the tap's action also on
// `activated` (a delegate that takes no focus calls pick(index) on its tap instead):
//     ListKeyNavigation { view: list; onActivated: (index) => play(index) }
Item {
    id: nav

    required property ItemView view
    /// Corner radius of the ring, to match the delegates' own.
    property real radius: 14
    /// True while the current item is shown as the keyboard's: after a key or a Tab into the
    /// view, until a click.
    readonly property bool showsCurrent: nav.view.activeFocus && nav.keyboardDriven
    property bool keyboardDriven: false
    // True while a click hands the view focus, which is then not the keyboard's.
    property bool clicking: false

    signal activated(int index)

    readonly property bool grid: nav.view instanceof GridView

    function columns() {
        if (!nav.grid)
            return 1
        const width = nav.view.width - nav.view.leftMargin - nav.view.rightMargin
        return Math.max(1, Math.floor((width + 0.5) / (nav.view as GridView).cellWidth))
    }

    function rowsPerPage() {
        const v = nav.view
        const room = v.height - v.topMargin - v.bottomMargin
        if (nav.grid)
            return Math.max(1, Math.floor(room / (v as GridView).cellHeight))
        const item = v.currentItem
        const rowHeight = item && item.height > 0 ? item.height + v.spacing : 0
        return rowHeight > 0 ? Math.max(1, Math.floor((room + v.spacing) / rowHeight)) : 1
    }

    function moveTo(index, mode) {
        const v = nav.view
        if (v.count === 0)
            return
        const target = Math.max(0, Math.min(v.count - 1, index))
        v.currentIndex = target
        // Once at an end, its margin is shown too.
        if (mode === "beginning") {
            v.positionViewAtBeginning()
            v.contentY = v.originY - v.topMargin
        } else if (mode === "end") {
            v.positionViewAtEnd()
            v.contentY = Math.max(v.originY - v.topMargin, v.originY + v.contentHeight + v.bottomMargin - v.height)
        } else {
            v.positionViewAtIndex(target, ListView.Contain)
        }
    }

    // Whether a key that reached the view is the list's: not one that a text field or a
    // header's control (a search entry, a button) let through.
    function keysAreOurs() {
        const v = nav.view
        const focused = v.Window.activeFocusItem
        if (!focused || focused === v || focused === v.currentItem)
            return true
        return !("cursorPosition" in focused) && nav.delegateIndexOf(focused) >= 0
    }

    // The index of the delegate an item is in, else -1.
    function delegateIndexOf(item) {
        const v = nav.view
        let root = item
        while (root.parent && root.parent !== v.contentItem)
            root = root.parent
        if (root.parent !== v.contentItem)
            return -1
        return v.indexAt(root.x + root.width / 2, root.y + root.height / 2)
    }

    function handle(event) {
        const v = nav.view
        if (v.count === 0 || !nav.keysAreOurs() || (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)))
            return
        const current = Math.max(0, v.currentIndex)
        const columns = nav.columns()
        const page = nav.rowsPerPage() * columns
        switch (event.key) {
        case Qt.Key_Up:
            // A grid's top row has nothing above it; a list's first row is the top row.
            if (current - columns >= 0 || v.currentIndex < 0)
                nav.moveTo(v.currentIndex < 0 ? 0 : current - columns)
            break
        case Qt.Key_Down:
            // Into a shorter last row of a grid, its last item; never sideways within a row.
            if (Math.floor((v.count - 1) / columns) > Math.floor(current / columns) || v.currentIndex < 0)
                nav.moveTo(v.currentIndex < 0 ? 0 : current + columns)
            break
        case Qt.Key_Left:
            if (!nav.grid)
                return
            nav.moveTo(current - 1)
            break
        case Qt.Key_Right:
            if (!nav.grid)
                return
            nav.moveTo(current + 1)
            break
        case Qt.Key_PageUp:
            nav.moveTo(current - page)
            break
        case Qt.Key_PageDown:
            nav.moveTo(current + page)
            break
        case Qt.Key_Home:
            nav.moveTo(0, "beginning")
            break
        case Qt.Key_End:
            nav.moveTo(v.count - 1, "end")
            break
        case Qt.Key_Return:
        case Qt.Key_Enter:
            if (v.currentIndex < 0)
                return
            nav.activated(v.currentIndex)
            break
        default:
            return
        }
        nav.keyboardDriven = true
        event.accepted = true
    }

    function pick(index) {
        if (index < 0)
            return
        nav.clicking = true
        nav.view.forceActiveFocus(Qt.MouseFocusReason)
        nav.clicking = false
        nav.keyboardDriven = false
        nav.view.currentIndex = index
    }

    // A ring over the current item, fitted to what the item draws (a row's card narrower than
    // the row, a grid cell's tile without the gap), above the delegates.
    function drawnRect(item) {
        if (!item)
            return Qt.rect(0, 0, 0, 0)
        let left = Infinity, top = Infinity, right = -Infinity, bottom = -Infinity
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (!child.visible || child.width <= 0 || child.height <= 0)
                continue
            left = Math.min(left, child.x)
            top = Math.min(top, child.y)
            right = Math.max(right, child.x + child.width)
            bottom = Math.max(bottom, child.y + child.height)
        }
        if (left === Infinity)
            return Qt.rect(item.x, item.y, item.width, item.height)
        return Qt.rect(item.x + left, item.y + top, right - left, bottom - top)
    }

    readonly property rect ringRect: nav.drawnRect(nav.view.currentItem)

    parent: nav.view.contentItem
    x: nav.ringRect.x
    y: nav.ringRect.y
    width: nav.ringRect.width
    height: nav.ringRect.height
    z: 10

    Rectangle {
        objectName: "keyboardRing"
        anchors.fill: parent
        visible: nav.showsCurrent && nav.view.currentItem !== null
        radius: nav.radius
        color: "transparent"
        border.width: 2
        border.color: App.theme.primary
    }

    Component.onCompleted: {
        nav.view.activeFocusOnTab = true
        nav.view.keyNavigationEnabled = false
        nav.view.Keys.pressed.connect(nav.handle)
    }

    // The index of the item whose control took focus from a click, else -1. The view itself
    // gives its current item focus; that is not a click.
    function clickedIndex() {
        const v = nav.view
        const focused = v.Window.activeFocusItem
        if (!focused || focused === v || focused === v.currentItem || "cursorPosition" in focused)
            return -1
        return nav.delegateIndexOf(focused)
    }

    Connections {
        target: nav.view
        function onActiveFocusChanged() {
            if (nav.view.activeFocus && !nav.clicking && nav.clickedIndex() < 0)
                nav.keyboardDriven = true
        }
    }

    // A click gives the clicked item's control focus: the view takes it over, with that item
    // current.
    Connections {
        target: nav.view.Window.window
        function onActiveFocusItemChanged() {
            const index = nav.clickedIndex()
            if (index < 0)
                return
            nav.view.Window.activeFocusItem.focus = false
            nav.pick(index)
        }
    }
}
