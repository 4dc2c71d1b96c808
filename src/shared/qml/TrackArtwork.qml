import QtQuick
import QtQuick.Controls
import Calyra.App

// A square cover loaded through the cover cache with the token of the moment, on a placeholder
// that shows while there is no picture (none, loading, or failed). The picture fades in only
// when it arrives.
Item {
    id: artwork

    /// Where the cover loads from (Covers.address and friends); empty for the placeholder alone.
    property string address
    /// Width and height of the square; a layout may stretch the artwork to another shape.
    property real size: 56
    property real radius: 8
    // A cover that could not be had arrives as a single transparent pixel.
    readonly property bool loaded: picture.status === Image.Ready && picture.implicitWidth > 1
    property bool _completed: false

    // Shown on a change of `loaded` itself: a handler of the picture's statusChanged may run
    // before this binding has taken the new status in, and would read it stale.
    onLoadedChanged: _showPicture()

    function _showPicture() {
        if (!artwork.loaded) {
            fadeIn.stop()
            picture.opacity = 0
        } else if (artwork._completed) {
            fadeIn.restart()
        } else {
            picture.opacity = 1
        }
    }

    implicitWidth: size
    implicitHeight: size
    Component.onCompleted: {
        _showPicture()
        _completed = true
    }

    Rectangle {
        objectName: "placeholder"
        anchors.fill: parent
        radius: artwork.radius
        color: App.theme.surfaceContainerHighest.a > 0 ? App.theme.surfaceContainerHighest : App.theme.surface
        visible: !artwork.loaded || picture.opacity < 1

        AppIcon {
            anchors.centerIn: parent
            width: Math.min(artwork.width, artwork.height) * 0.5
            height: width
            name: "music_note_rounded"
            color: Qt.rgba(App.theme.onSurface.r, App.theme.onSurface.g, App.theme.onSurface.b, 0.28)
        }
    }

    Image {
        id: picture
        objectName: "picture"
        anchors.fill: parent
        asynchronous: true
        fillMode: Image.PreserveAspectCrop
        sourceSize.width: Math.ceil(artwork.width * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(artwork.height * Screen.devicePixelRatio)
        // Asked for once laid out, at the size drawn.
        source: artwork.width > 0 && artwork.height > 0
                ? Covers.imageSource(artwork.address, Covers.generation, artwork.radius, artwork.width) : ""
        opacity: 0
    }

    // Only a picture that arrives fades in: one already there when the artwork is built does not.
    NumberAnimation {
        id: fadeIn
        target: picture
        property: "opacity"
        from: 0
        to: 1
        duration: 220
        easing.type: Easing.OutCubic
    }
}
