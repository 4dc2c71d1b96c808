import QtQuick
import QtQuick.Controls

// A list's scroll bar, kept on screen whenever the list is longer than its view.
ScrollBar {
    policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
}
