import QtQuick
import QtQuick.Controls

// A list's scroll bar, kept on screen whenever the list is longer than its view.
ScrollBar {
    id: bar

    // The view it is attached to.
    readonly property Flickable view: parent as Flickable

    // Not before the view is laid out: a bar once shown lingers a while as it fades.
    policy: view && view.height > 0 && view.contentHeight + view.topMargin + view.bottomMargin > view.height + 0.5
            ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
}
