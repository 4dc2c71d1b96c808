import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calyra.App

// The explorer: the catalogue's tracks as a list and its albums as a grid, under a header with
// the search entry. Transparent, so the shell's background shows through.
Item {
    id: catalogScreen

    objectName: "catalogScreen"

    TrackListSource { id: tracks }
    AlbumListSource { id: albums }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        ExplorerHeader {
            id: header
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
            Layout.maximumWidth: Math.min(catalogScreen.width - 32, 1020)
            currentIndex: pages.currentIndex
            onSearchRequested: App.router.go("/search")
        }

        SwipeView {
            id: pages
            objectName: "explorerPages"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            currentIndex: header.currentIndex

            AsyncValueWidget {
                objectName: "tracksPage"
                source: tracks
                retryable: true

                // Built only for an empty list, which a catalogue seldom is.
                Loader {
                    anchors.centerIn: parent
                    active: tracks.model.count === 0
                    sourceComponent: EmptyCatalog {
                        iconName: "music_off_rounded"
                        text: qsTr("Aucun titre public pour le moment.")
                        onRefresh: tracks.invalidate() // qmllint disable unqualified
                    }
                }
                CatalogTrackList {
                    anchors.fill: parent
                    visible: tracks.model.count > 0
                    source: tracks
                    screen: catalogScreen
                }
            }

            // Built when first shown, or as soon as a swipe heads for it: its grid and covers would
            // otherwise sit unseen under the tracks.
            BuiltOnDemand {
                wanted: pages.currentIndex === 1 || ((pages.contentItem as ListView)?.dragging ?? false)
                sourceComponent: AsyncValueWidget {
                    objectName: "albumsPage"
                    source: albums // qmllint disable unqualified
                    retryable: true

                    // qmllint disable unqualified
                    Loader {
                        anchors.centerIn: parent
                        active: albums.model.count === 0
                        sourceComponent: EmptyCatalog {
                            iconName: "album_rounded"
                            text: qsTr("Aucun album disponible pour le moment.")
                            onRefresh: albums.invalidate()
                        }
                    }
                    AlbumGrid {
                        anchors.fill: parent
                        visible: albums.model.count > 0
                        source: albums
                    }
                    // qmllint enable unqualified
                }
            }
        }
    }
}
