import QtQuick
import Calyra.App

// Above every page: the track context menu, the update dialogs and the message bar. The menu and
// the dialogs are built the first time they are asked for: many runs open neither.
Item {
    BuiltOnDemand {
        anchors.fill: parent
        z: 900
        wanted: TrackMenus.current !== null
        sourceComponent: TrackMenuHost {}
    }
    BuiltOnDemand {
        anchors.fill: parent
        z: 950
        wanted: Updates.controller !== null && (Updates.controller.promptOpen || Updates.controller.downloadOpen)
        sourceComponent: UpdateDialogs {}
    }
    MessageBarView {}
}
