import QtQuick
import QtQuick.Controls
import Calyra.App

// Presents what a data holder has: a spinner for a first load, the error view for a failure,
// else its content (the children). While a reload runs, what was shown stays.
Item {
    id: widget

    /// The data holder (TrackListSource, AlbumDetailSource, ...).
    required property DataHolder source
    /// True to offer "Réessayer", which makes the source load again.
    property bool retryable: false

    default property alias content: ready.data

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        // Not running means not animating: nothing redraws while idle.
        running: widget.source !== null && widget.source.loading
        visible: running
    }

    ErrorView {
        objectName: "errorView"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, widget.width - 32)
        visible: widget.source !== null && widget.source.failed
        message: widget.source ? widget.source.errorMessage : ""
        retryable: widget.retryable
        onRetry: widget.source.invalidate()
    }

    Item {
        id: ready
        objectName: "readyContent"
        anchors.fill: parent
        visible: widget.source !== null && widget.source.ready
    }
}
