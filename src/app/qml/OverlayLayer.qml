import QtQuick
import Calyra.App

// Above every page: the track context menu, the update dialogs and the message bar.
Item {
    TrackMenuHost {}
    UpdateDialogs {}
    MessageBarView {}
}
