import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// Searches the catalogue's tracks: the field in the app bar feeds the query after a pause in
// typing, and the body shows that query's results; a tap plays them from that row.
FocusScope {
    id: searchScreen

    /// True while the screen is the page shown: the field takes the keyboard then.
    property bool shown: true
    /// True once navigation has taken the screen away (it may still be leaving).
    property bool closing: false

    function focusField() {
        field.forceActiveFocus()
    }

    objectName: "searchScreen"

    onShownChanged: if (shown) focusField()
    Component.onCompleted: if (shown) focusField()

    SearchInput {
        id: input
        closed: searchScreen.closing
    }

    SearchResultsSource {
        id: results
        query: input.query
    }

    ToolBar {
        id: appBar
        width: parent.width
        implicitHeight: 56
        background: null

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 4
            spacing: 4

            TextField {
                id: field
                objectName: "searchField"
                Layout.fillWidth: true
                focus: true
                background: null
                leftPadding: 0
                rightPadding: 0
                placeholderText: qsTr("Rechercher une piste…")
                // White on the dark theme; on the light one white would vanish into the see-through
                // bar, so the bar's own text colour takes its place.
                readonly property color ink: App.theme.dark ? "white" : App.theme.appBarForeground
                placeholderTextColor: Qt.alpha(ink, 0.38)
                color: ink
                font: App.theme.styles.bodyLarge.font
                text: input.text
                onTextChanged: input.text = text
                Keys.onEscapePressed: input.clear()
            }

            ToolButton {
                objectName: "clearButton"
                implicitWidth: 48
                implicitHeight: 48
                visible: input.query.length > 0
                Accessible.name: "Effacer"
                onClicked: input.clear()
                contentItem: AppIcon {
                    implicitWidth: 24
                    implicitHeight: 24
                    name: "clear"
                    color: App.theme.appBarForeground
                }
            }
        }
    }

    Item {
        id: body
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Label {
            objectName: "promptText"
            anchors.centerIn: parent
            visible: input.query.length === 0
            text: qsTr("Entrez un terme pour rechercher")
            font: App.theme.styles.bodyMedium.font
            color: App.theme.styles.bodyMedium.color
        }

        AsyncValueWidget {
            objectName: "results"
            anchors.fill: parent
            visible: input.query.length > 0
            source: results

            Label {
                objectName: "noResultsText"
                anchors.centerIn: parent
                visible: results.model.count === 0
                text: qsTr("Aucun résultat")
                font: App.theme.styles.bodyMedium.font
                color: App.theme.styles.bodyMedium.color
            }

            ListView {
                id: list
                objectName: "resultList"
                anchors.fill: parent
                visible: count > 0
                clip: true
                model: results.model
                topMargin: 8
                bottomMargin: 16

                // Rows keep clear of the scroll bar while it shows.
                readonly property real rowSpace: width - (scrollBar.visible ? scrollBar.width : 0)

                ScrollBar.vertical: ThinScrollBar {
                    id: scrollBar
                    objectName: "resultScrollBar"
                }

                ListKeyNavigation {
                    view: list
                    onActivated: (index) => Playback.playFromList(results.model, index)
                }

                // Outer ids read in here are fine at run time; Qt 6.4's qmllint flags each one.
                // qmllint disable unqualified
                delegate: TrackListTile {
                    id: entry
                    required property var model
                    required property int index

                    x: (list.rowSpace - width) / 2
                    width: Math.min(list.rowSpace, 980)
                    trackList: results.model
                    row: index
                    trackId: model.id
                    title: model.title
                    artist: model.artist
                    durationMs: model.durationMs
                    durationText: model.durationText
                    screen: searchScreen
                    focusPolicy: Qt.ClickFocus
                    onTapped: Playback.playFromList(results.model, entry.index)
                }
                // qmllint enable unqualified
            }
        }
    }
}
