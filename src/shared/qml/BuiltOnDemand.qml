import QtQuick

// A Loader that builds its item the first time `wanted` holds and keeps it from then on: a piece
// that may never be needed in a run (the mini player before anything plays, the bottom bar of a
// wide window) costs nothing until it is, and showing it again does not build it anew.
Loader {
    required property bool wanted

    active: false
    onWantedChanged: if (wanted) active = true
    Component.onCompleted: if (wanted) active = true
}
