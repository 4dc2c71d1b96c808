import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Calyra.App

// Finds Chromecast devices, connects, starts and stops casting, controls the receiver and
// disconnects. Holds no state of its own: everything is read from Casting, and opening the sheet
// starts nothing. Its colours are fixed, whatever the theme.
Drawer {
    id: sheet

    readonly property color sheetColor: "#0D1727"
    readonly property color violet: "#A78BFA"
    readonly property color errorRed: "#FF5252"

    objectName: "castSheet"
    edge: Qt.BottomEdge
    modal: true
    width: parent ? parent.width : 480
    // Grows with its content, up to most of the window.
    height: Math.min(content.implicitHeight + 40, (parent ? parent.height : 800) * 0.9)

    background: Rectangle {
        color: sheet.sheetColor
        radius: 16
    }

    component SheetButton: Button {
        id: button

        property string kind: "outlined"
        property string iconName
        // Inline components do not see the sheet's ids.
        readonly property color accent: "#A78BFA"

        Layout.fillWidth: true
        implicitHeight: 44
        topInset: 0
        bottomInset: 0
        font.capitalization: Font.MixedCase
        font.weight: Font.Medium
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()

        contentItem: IconText {
            iconName: button.iconName
            text: button.text
            color: button.accent
            font: button.font
            enabled: button.enabled
        }
        background: Rectangle {
            radius: 22
            opacity: button.enabled ? 1 : 0.38
            color: button.kind === "tonal" ? Qt.alpha(button.accent, 0.22) : "transparent"
            border.width: button.kind === "outlined" ? 1 : 0
            border.color: Qt.alpha(button.accent, 0.6)
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: button.accent
                opacity: button.down ? 0.16 : button.hovered || button.visualFocus ? 0.08 : 0
            }
        }
    }

    // A row to tap: leading icon, title and subtitle, then a chevron or a spinner while connecting.
    component DeviceRow: ItemDelegate {
        id: row

        property string iconName
        property string title
        property string subtitle
        property bool connecting
        readonly property color accent: "#A78BFA"

        Layout.fillWidth: true
        implicitHeight: 64
        // It does not react while a connection is under way.
        enabled: !row.connecting
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()

        background: Rectangle {
            color: "white"
            opacity: row.down ? 0.12 : row.hovered || row.visualFocus ? 0.06 : 0
            radius: 8
        }
        contentItem: RowLayout {
            spacing: 16
            AppIcon {
                implicitWidth: 24
                implicitHeight: 24
                name: row.iconName
                color: row.accent
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "rowTitle"
                    Layout.fillWidth: true
                    text: row.title
                    elide: Text.ElideRight
                    font: App.theme.styles.titleMedium.font
                    color: "white"
                }
                Label {
                    objectName: "rowSubtitle"
                    Layout.fillWidth: true
                    text: row.subtitle
                    elide: Text.ElideRight
                    font: App.theme.styles.bodyMedium.font
                    color: Qt.alpha("white", 0.7)
                }
            }
            Item {
                implicitWidth: 24
                implicitHeight: 24
                AppIcon {
                    anchors.fill: parent
                    visible: !row.connecting
                    name: "chevron_right_rounded"
                    color: Qt.alpha("white", 0.7)
                }
                BusyIndicator {
                    objectName: "rowSpinner"
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    padding: 0
                    visible: row.connecting
                    running: row.connecting
                    Material.accent: row.accent
                }
            }
        }
    }

    ColumnLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            AppIcon {
                objectName: "castHeaderIcon"
                implicitWidth: 26
                implicitHeight: 26
                name: Casting.connected ? "cast_connected_rounded" : "cast_rounded"
                color: Casting.connected ? sheet.violet : Qt.alpha("white", 0.7)
            }
            Label {
                Layout.fillWidth: true
                text: qsTr("Cast")
                font: App.theme.styles.titleLarge.font
                color: "white"
            }
            BusyIndicator {
                objectName: "discoverySpinner"
                implicitWidth: 16
                implicitHeight: 16
                padding: 0
                visible: Casting.discovering
                running: Casting.discovering
                Material.accent: sheet.violet
            }
        }

        // The device header.
        RowLayout {
            objectName: "deviceHeader"
            Layout.fillWidth: true
            visible: Casting.connected
            spacing: 16
            AppIcon {
                implicitWidth: 28
                implicitHeight: 28
                name: "wifi_tethering_rounded"
                color: sheet.violet
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "deviceName"
                    Layout.fillWidth: true
                    text: Casting.deviceName
                    elide: Text.ElideRight
                    font: App.theme.styles.titleMedium.font
                    color: "white"
                }
                Label {
                    objectName: "deviceStatus"
                    text: !Casting.casting ? qsTr("Connecté") : Casting.isPlaying ? qsTr("En cours de lecture") : qsTr("En pause")
                    font: App.theme.styles.bodySmall.font
                    color: Qt.alpha("white", 0.7)
                }
            }
        }
        // The receiver's controls, only while casting.
        ColumnLayout {
            objectName: "castControls"
            Layout.fillWidth: true
            visible: Casting.connected && Casting.casting
            spacing: 4
            Slider {
                id: slider
                objectName: "castSlider"
                Layout.fillWidth: true
                from: 0
                to: Casting.durationMs < 1 ? 1 : Casting.durationMs
                value: Math.max(from, Math.min(to, Casting.positionMs))
                // Every change, during a drag as well.
                onMoved: Casting.seek(Math.round(slider.value))
                background: Item {
                    x: slider.leftPadding
                    y: slider.topPadding + slider.availableHeight / 2 - 2
                    implicitWidth: 200
                    implicitHeight: 4
                    width: slider.availableWidth
                    height: 4
                    Rectangle {
                        anchors.fill: parent
                        radius: 2
                        color: Qt.alpha("white", 0.24)
                    }
                    Rectangle {
                        objectName: "castSliderActive"
                        width: slider.visualPosition * parent.width
                        height: parent.height
                        radius: 2
                        color: sheet.violet
                    }
                }
                handle: Rectangle {
                    objectName: "castSliderThumb"
                    x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                    y: slider.topPadding + slider.availableHeight / 2 - height / 2
                    implicitWidth: 16
                    implicitHeight: 16
                    radius: 8
                    color: sheet.violet
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Item { Layout.fillWidth: true }
                ToolButton {
                    objectName: "castPrevious"
                    implicitWidth: 48
                    implicitHeight: 48
                    onClicked: Casting.skipToPrevious()
                    contentItem: AppIcon {
                        implicitWidth: 32
                        implicitHeight: 32
                        name: "skip_previous_rounded"
                        color: "white"
                    }
                }
                Item { Layout.fillWidth: true }
                ToolButton {
                    objectName: "castPlayPause"
                    implicitWidth: 56
                    implicitHeight: 56
                    onClicked: Casting.isPlaying ? Casting.pause() : Casting.play()
                    contentItem: AppIcon {
                        objectName: "castPlayPauseIcon"
                        implicitWidth: 40
                        implicitHeight: 40
                        name: Casting.isPlaying ? "pause_circle_filled_rounded" : "play_circle_filled_rounded"
                        color: sheet.violet
                    }
                }
                Item { Layout.fillWidth: true }
                ToolButton {
                    objectName: "castNext"
                    implicitWidth: 48
                    implicitHeight: 48
                    onClicked: Casting.skipToNext()
                    contentItem: AppIcon {
                        implicitWidth: 32
                        implicitHeight: 32
                        name: "skip_next_rounded"
                        color: "white"
                    }
                }
                Item { Layout.fillWidth: true }
            }
        }
        SheetButton {
            objectName: "castMainButton"
            visible: Casting.connected
            kind: "outlined"
            iconName: Casting.casting ? "smartphone_rounded" : "cast_rounded"
            text: Casting.casting ? qsTr("Revenir sur cet appareil") : qsTr("Lancer sur %1").arg(Casting.deviceName)
            onClicked: Casting.casting ? Casting.stopCasting() : Casting.castCurrent()
        }
        SheetButton {
            objectName: "disconnectButton"
            visible: Casting.connected
            kind: "text"
            iconName: "link_off_rounded"
            text: qsTr("Déconnecter")
            onClicked: Casting.disconnectDevice()
        }

        // Not connected.
        DeviceRow {
            objectName: "lastDeviceRow"
            visible: !Casting.connected && Casting.lastDeviceName.length > 0
            iconName: "history_rounded"
            title: Casting.lastDeviceName
            subtitle: qsTr("Dernier appareil")
            connecting: Casting.connecting
            onClicked: Casting.reconnectLastDevice()
        }
        SheetButton {
            objectName: "discoveryButton"
            visible: !Casting.connected
            kind: "tonal"
            enabled: !Casting.connecting
            iconName: Casting.discovering ? "stop_rounded" : "search_rounded"
            text: Casting.devices.length > 0 ? qsTr("Arrêter la recherche")
                : Casting.discovering ? qsTr("Recherche en cours...") : qsTr("Rechercher des appareils")
            onClicked: Casting.devices.length > 0 ? Casting.stopDiscovery() : Casting.startDiscovery()
        }
        ListView {
            id: deviceList
            objectName: "deviceList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            // Rows are 64 high with a 1 px divider between them; a list builds only the rows it
            // has room for, so its content height cannot size it.
            Layout.preferredHeight: count * 64 + Math.max(0, count - 1)
            Layout.minimumHeight: count > 0 ? 64 : 0
            visible: !Casting.connected && count > 0
            clip: true
            model: Casting.connected ? [] : Casting.devices
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ThinScrollBar {}
            // Outer ids read in here are fine at run time; Qt 6.4's qmllint flags each one.
            // qmllint disable unqualified
            delegate: Column {
                id: tile
                required property var modelData
                required property int index
                width: deviceList.width
                Rectangle {
                    visible: tile.index > 0
                    width: parent.width
                    height: 1
                    color: Qt.alpha("white", 0.12)
                }
                DeviceRow {
                    objectName: "deviceTile"
                    width: parent.width
                    iconName: tile.modelData.protocol === "chromecast" ? "cast_rounded" : "devices_other_rounded"
                    title: tile.modelData.name
                    subtitle: tile.modelData.protocol === "chromecast" ? "Chromecast / Home" : tile.modelData.protocol
                    connecting: Casting.connecting
                    onClicked: Casting.connectDevice(tile.index)
                }
            }
            // qmllint enable unqualified
        }

        Label {
            objectName: "castError"
            Layout.fillWidth: true
            visible: Casting.error.length > 0
            text: Casting.error
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: sheet.errorRed
        }
        Item {
            Layout.fillHeight: true
            visible: !deviceList.visible
        }
    }
}
