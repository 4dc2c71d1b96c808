import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// The queue in order, the current track's rows marked with the equaliser. Rows do not react to
// taps.
Item {
    id: queueList

    /// Rows as TransportControls.queue gives them.
    property var rows: []

    objectName: "queueList"

    Label {
        objectName: "emptyQueue"
        anchors.centerIn: parent
        visible: queueList.rows.length === 0
        text: qsTr("File vide.")
        font: App.theme.styles.bodyMedium.font
        color: App.theme.styles.bodyMedium.color
    }

    ListView {
        id: list
        objectName: "queueRows"
        anchors.fill: parent
        visible: queueList.rows.length > 0
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: queueList.rows
        ScrollBar.vertical: ThinScrollBar {}

        delegate: Item {
            id: row
            required property var modelData
            required property int index
            objectName: "queueRow" + index
            readonly property bool current: modelData.current
            width: ListView.view.width
            height: 56

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 12

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: row.modelData.title
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font: App.theme.styles.bodyLarge.font
                        color: row.current ? App.theme.primary : App.theme.onSurface
                    }
                    Label {
                        Layout.fillWidth: true
                        text: row.modelData.artist
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font: App.theme.styles.bodyMedium.font
                        color: App.theme.styles.bodyMedium.color
                    }
                }
                AppIcon {
                    objectName: "currentMark"
                    visible: row.current
                    implicitWidth: 22
                    implicitHeight: 22
                    name: "graphic_eq_rounded"
                    color: App.theme.primary
                }
                Label {
                    objectName: "duration"
                    visible: !row.current && text.length > 0
                    text: row.modelData.durationText
                    font: App.theme.styles.bodySmall.font
                    color: App.theme.styles.bodySmall.color
                }
            }
        }
    }
}
