import QtQuick
import QtQuick.Controls
import Calyra.App

// Presents what a data holder has: a spinner for a first load, the error view for a failure,
// else its content (the children). While a reload runs, what was shown stays. The spinner and
// the error view are built only while they show: most of the time neither does.
Item {
    id: widget

    /// The data holder (TrackListSource, AlbumDetailSource, ...).
    required property DataHolder source
    /// True to offer "Réessayer", which makes the source load again.
    property bool retryable: false

    default property alias content: ready.data

    Loader {
        anchors.centerIn: parent
        active: widget.source !== null && widget.source.loading
        sourceComponent: BusyIndicator {
            objectName: "loadingIndicator"
        }
    }

    Loader {
        anchors.centerIn: parent
        width: Math.min(implicitWidth, widget.width - 32)
        active: widget.source !== null && widget.source.failed
        sourceComponent: ErrorView {
            objectName: "errorView"
            // qmllint disable unqualified
            message: widget.source ? widget.source.errorMessage : ""
            retryable: widget.retryable
            onRetry: widget.source.invalidate()
            // qmllint enable unqualified
        }
    }

    Item {
        id: ready
        objectName: "readyContent"
        anchors.fill: parent
        visible: widget.source !== null && widget.source.ready
    }
}
