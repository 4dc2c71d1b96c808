import QtQuick
import QtQuick.Controls

// Pull a list down past its top and let go to ask for a refresh (of a data holder or a joint
// refresh); the indicator spins while `refreshing` says the new list (or failure) is awaited.
// The spinner itself is built only then: the lists it sits on show for long and refresh rarely.
Item {
    id: pull

    required property Flickable flickable
    /// True while the refresh asked for runs.
    required property bool refreshing
    property real threshold: 72

    signal refreshRequested()

    objectName: "refreshIndicator"
    parent: flickable.parent
    anchors.horizontalCenter: flickable.horizontalCenter
    y: flickable.y + 8
    z: 10
    width: spinner.implicitWidth
    height: spinner.implicitHeight
    visible: refreshing

    Loader {
        id: spinner
        active: pull.refreshing
        sourceComponent: BusyIndicator {
            objectName: "refreshSpinner"
        }
    }

    Connections {
        target: pull.flickable
        function onDragEnded() {
            if (-pull.flickable.verticalOvershoot >= pull.threshold)
                pull.refreshRequested()
        }
    }
}
