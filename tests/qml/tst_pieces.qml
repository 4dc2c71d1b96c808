import QtQuick
import QtQuick.Controls
import QtTest
import Calyra.App
import Calyra.Test

Item {
    id: root
    width: 900
    height: 700
    visible: true

    readonly property string tracksPath: "/api/calyra/apps/v2/catalog/tracks"
    readonly property string coversPath: "/api/calyra/apps/v2/covers/"

    Component {
        id: sourceComponent
        TrackListSource {}
    }
    Component {
        id: tileComponent
        TrackListTile {
            width: 600
        }
    }
    Component {
        id: widgetComponent
        AsyncValueWidget {
            anchors.fill: parent
            Label { text: "ready" }
        }
    }
    Component {
        id: artworkComponent
        TrackArtwork {}
    }
    TrackMenuHost {}
    MessageBarView {}

    SignalSpy {
        id: tappedSpy
        signalName: "tapped"
    }
    SignalSpy {
        id: removeSpy
        signalName: "removeRequested"
    }

    TestCase {
        name: "Pieces"
        when: windowShown

        function initTestCase() {
            TestApp.signIn()
        }

        function init() {
            TestServer.reset()
        }

        function cleanup() {
            TestApp.resetClock()
            MessageBar.dismiss()
        }

        // The tracks answered by the server, loaded into a list source.
        function loadedTracks(tracks) {
            TestServer.envelope(root.tracksPath, tracks)
            const source = createTemporaryObject(sourceComponent, root)
            tryCompare(source, "ready", true)
            return source
        }

        function tile(source, row, extra) {
            const tracks = source.model
            const properties = Object.assign({
                trackList: tracks,
                row: row,
                trackId: source.model.data(source.model.index(row, 0), TrackListModel.IdRole),
                title: source.model.data(source.model.index(row, 0), TrackListModel.TitleRole),
                artist: source.model.data(source.model.index(row, 0), TrackListModel.ArtistRole),
                durationMs: source.model.data(source.model.index(row, 0), TrackListModel.DurationMsRole),
                durationText: source.model.data(source.model.index(row, 0), TrackListModel.DurationTextRole)
            }, extra || {})
            const item = createTemporaryObject(tileComponent, root, properties)
            verify(item)
            return item
        }

        function test_rowTexts_data() {
            return [
                { tag: "title and artist", track: { id: "t1", title: "Song", artist: "Band", duration_ms: 65000 },
                  title: "Song", artist: "Band", duration: "1:05" },
                { tag: "no title, no artist", track: { id: "t2", title: "", artist: "", duration_ms: 0 },
                  title: "t2", artist: "Unknown artist", duration: "--:--" },
                { tag: "one millisecond", track: { id: "t3", title: "Short", artist: "A", duration_ms: 1 },
                  title: "Short", artist: "A", duration: "0:00" }
            ]
        }

        function test_rowTexts(data) {
            const row = tile(loadedTracks([data.track]), 0)
            compare(findChild(row, "title").text, data.title)
            compare(findChild(row, "artist").text, data.artist)
            compare(findChild(row, "duration").text, data.duration)
        }

        function test_removeButtonOnlyWhenGivenAndRunsOnlyRemove() {
            const source = loadedTracks([{ id: "t1", title: "Song" }])
            compare(findChild(tile(source, 0), "removeButton"), null)

            const row = tile(source, 0, { removable: true })
            const remove = findChild(row, "removeButton")
            verify(remove.visible)
            compare(remove.ToolTip.text, "Retirer de la playlist")
            tappedSpy.clear()
            removeSpy.clear()
            tappedSpy.target = row
            removeSpy.target = row
            mouseClick(remove)
            compare(removeSpy.count, 1)
            compare(tappedSpy.count, 0)
            mouseClick(row, 100, row.height / 2)
            compare(tappedSpy.count, 1)
        }

        function test_menuOpensAtPointerOrRowCentre() {
            TestServer.envelope("/api/calyra/apps/v2/library/favorites", [])
            const row = tile(loadedTracks([{ id: "t1", title: "Song", album: "Blue" }]), 0)
            row.y = 100

            mouseClick(row, 150, 20, Qt.RightButton)
            tryVerify(function() { return TrackMenus.current !== null })
            const pointer = row.mapToItem(null, 150, 20)
            compare(TrackMenus.position.x, pointer.x)
            compare(TrackMenus.position.y, pointer.y)
            const menu = findChild(root, "trackMenu")
            tryCompare(menu, "opened", true)
            menu.close()
            tryVerify(function() { return TrackMenus.current === null })

            mousePress(row, 20, 20)
            tryVerify(function() { return TrackMenus.current !== null }, 3000)
            mouseRelease(row, 20, 20)
            const centre = row.mapToItem(null, row.width / 2, row.height / 2)
            compare(TrackMenus.position.x, centre.x)
            compare(TrackMenus.position.y, centre.y)
            tryCompare(menu, "opened", true)
            menu.close()
            tryVerify(function() { return TrackMenus.current === null })
        }

        function test_artworkRequestsOnlyWithACover() {
            const none = createTemporaryObject(artworkComponent, root, { address: "", size: 56 })
            verify(findChild(none, "placeholder").visible)
            compare(findChild(none, "picture").source.toString(), "")

            const address = TestServer.baseUrl + root.coversPath + "a.png"
            const shown = createTemporaryObject(artworkComponent, root, { address: address, size: 56 })
            tryVerify(function() { return TestServer.count(root.coversPath + "a.png") === 1 })
            verify(findChild(shown, "placeholder").visible)
        }

        // The picture is what shows once the cover arrives: fully faded in, over a hidden
        // placeholder, for an artwork built before the answer and for one built after it.
        function test_coverArrivesAndShows_data() {
            return [
                { tag: "answered at once", delayMs: 0, color: "#208080" },
                { tag: "answered late", delayMs: 300, color: "#803020" }
            ]
        }

        function test_coverArrivesAndShows(data) {
            const path = root.coversPath + "shown-" + data.delayMs + ".png"
            TestServer.picture(path, 120, 90, data.color, data.delayMs)
            const address = TestServer.baseUrl + path
            for (const name of ["built first", "built once cached"]) {
                const artwork = createTemporaryObject(artworkComponent, root, { address: address, size: 56 })
                tryCompare(artwork, "loaded", true, 5000, name)
                tryCompare(findChild(artwork, "picture"), "opacity", 1, 5000, name)
                compare(findChild(artwork, "placeholder").visible, false, name)
                const centre = grabImage(artwork).pixel(28, 28)
                verify(Qt.colorEqual(centre, data.color), name + ": " + centre)
            }
            compare(TestServer.count(path), 1)
        }

        function test_coverRequestsCarryTheTokenOfTheMoment() {
            const path = root.coversPath + "b.png"
            TestServer.status(path, 404)
            const artwork = createTemporaryObject(artworkComponent, root,
                                                  { address: TestServer.baseUrl + path, size: 56 })
            tryVerify(function() { return TestServer.count(path) === 1 })
            compare(TestServer.requests(path)[0].token, "test-access")
            // A failed cover stays a placeholder.
            tryCompare(findChild(artwork, "picture"), "status", Image.Ready)
            verify(!artwork.loaded)
            verify(findChild(artwork, "placeholder").visible)

            // Signed in anew: the artworks on screen ask again, with the new token.
            TestApp.signIn("second-access")
            tryVerify(function() { return TestServer.count(path) === 2 })
            compare(TestServer.requests(path)[1].token, "second-access")
        }

        function test_failureShownWithRetryOnlyWhenOffered_data() {
            return [
                { tag: "retry offered", retryable: true },
                { tag: "no retry", retryable: false }
            ]
        }

        function test_failureShownWithRetryOnlyWhenOffered(data) {
            TestServer.status(root.tracksPath, 404)
            const source = createTemporaryObject(sourceComponent, root)
            const widget = createTemporaryObject(widgetComponent, root, { source: source, retryable: data.retryable })
            tryCompare(source, "failed", true)
            const error = findChild(widget, "errorView")
            verify(error.visible)
            compare(findChild(error, "errorMessage").text, "Ressource introuvable.")
            compare(findChild(error, "retryButton").visible, data.retryable)
            compare(findChild(widget, "readyContent").visible, false)
            if (!data.retryable)
                return
            TestServer.envelope(root.tracksPath, [])
            mouseClick(findChild(error, "retryButton"))
            tryCompare(source, "ready", true)
            compare(TestServer.count(root.tracksPath), 2)
            // Neither the spinner nor the error view is kept once the content shows.
            tryCompare(findChild(widget, "readyContent"), "visible", true)
            tryVerify(() => findChild(widget, "errorView") === null)
            compare(findChild(widget, "loadingIndicator"), null)
        }

        function test_messageBarShowsEachMessageForItsTime() {
            TestApp.setClockScale(0.05)
            const bar = findChild(root, "messageBar")
            MessageBar.show("Impossible de modifier le favori.", 4000)
            MessageBar.show("Ajouté à la playlist.", 2000)
            compare(findChild(bar, "messageText").text, "Impossible de modifier le favori.")
            tryCompare(MessageBar, "text", "Ajouté à la playlist.", 2000)
            verify(MessageBar.shown)
            tryCompare(MessageBar, "shown", false, 2000)
            tryCompare(bar, "visible", false)
        }
    }
}
