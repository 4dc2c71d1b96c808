import QtQuick

// Scrolls `flickable` so that a control inside it that takes keyboard focus is shown whole:
// Tab moves on to controls beyond the window's edge too.
Item {
    id: follower

    required property Flickable flickable
    property real margin: 16

    readonly property Item focused: Window.activeFocusItem

    onFocusedChanged: reveal(focused)

    function reveal(item) {
        const content = flickable.contentItem
        let ancestor = item ? item.parent : null
        while (ancestor && ancestor !== content)
            ancestor = ancestor.parent
        if (!ancestor)
            return
        const top = item.mapToItem(content, 0, 0).y - margin
        const bottom = top + item.height + 2 * margin
        const lowest = Math.max(0, flickable.contentHeight - flickable.height)
        if (top < flickable.contentY)
            flickable.contentY = Math.max(0, top)
        else if (bottom > flickable.contentY + flickable.height)
            flickable.contentY = Math.min(lowest, bottom - flickable.height)
    }
}
