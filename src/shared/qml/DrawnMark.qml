import QtQml
import Calyra.App

// Tells the frame log, once, that its screen shows its data: `when` turns true as soon as the
// data is in the items. Only benchmarks read the mark.
QtObject {
    required property string screen
    property bool when: false

    property bool _marked: false

    function _mark() {
        if (!when || _marked)
            return
        _marked = true
        App.markDrawn(screen)
    }

    onWhenChanged: _mark()
    Component.onCompleted: _mark()
}
