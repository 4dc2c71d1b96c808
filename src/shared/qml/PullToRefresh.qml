import QtQuick
import QtQuick.Controls

// Pull a list down past its top and let go to refresh its data holder; the indicator spins until
// the new list (or failure) has arrived.
BusyIndicator {
    id: pull

    required property Flickable flickable
    /// The data holder to refresh.
    required property QtObject source
    property real threshold: 72

    objectName: "refreshIndicator"
    parent: flickable.parent
    anchors.horizontalCenter: flickable.horizontalCenter
    y: flickable.y + 8
    z: 10
    running: source !== null && source.refreshing
    visible: running

    Connections {
        target: pull.flickable
        function onDragEnded() {
            if (-pull.flickable.verticalOvershoot >= pull.threshold)
                pull.source.refresh()
        }
    }
}
