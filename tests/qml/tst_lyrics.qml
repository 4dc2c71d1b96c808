import QtQuick
import QtQuick.Controls
import QtTest
import Calyra.App
import Calyra.Test

Item {
    id: root
    width: 1100
    height: 720
    visible: true

    readonly property string api: "/api/calyra/apps/v2"

    function lyricsPath(trackId) {
        return api + "/catalog/tracks/" + trackId + "/lyrics"
    }

    Component {
        id: viewComponent
        LyricsView {
            width: 400
            height: 300
        }
    }
    Component {
        id: screenComponent
        FullPlayerScreen {
            width: 700
            height: 720
            windowWidth: 700
            windowHeight: 720
        }
    }

    TestCase {
        name: "Lyrics"
        when: windowShown

        function initTestCase() {
            TestApp.signIn()
        }

        function cleanup() {
            if (TransportControls.playing)
                TransportControls.togglePlayPause()
            tryCompare(TransportControls, "playing", false)
            TestApp.loadQueue([])
        }

        function createView(trackId) {
            const view = createTemporaryObject(viewComponent, root, { trackId: trackId })
            verify(view)
            return view
        }

        function test_whatIsShown_data() {
            return [
                { tag: "synced", text: "[00:02.00]Deux\n[00:01.00]Un\n[ar:Quelqu’un]", synced: true,
                  shown: "syncedLyrics", lines: ["Un", "Deux"] },
                { tag: "plain with blank lines", text: "Un\n\n  \nDeux\r\n\r\nTrois", synced: false,
                  shown: "plainLyrics", lines: ["Un", "Deux", "Trois"] },
                { tag: "timed text, only invalid tags", text: "[ar:Quelqu’un]\n[01:2]x\nsans tag", synced: true,
                  shown: "lyricsUnavailable" },
                { tag: "none", text: null, synced: false, shown: "lyricsUnavailable" },
                { tag: "blank", text: " \n ", synced: false, shown: "lyricsUnavailable" }
            ]
        }

        function test_whatIsShown(data) {
            const trackId = "shown-" + data.tag.replace(/[^a-z]/g, "")
            TestServer.envelope(root.lyricsPath(trackId), { lyrics: data.text, synced: data.synced })
            const view = createView(trackId)
            const names = ["syncedLyrics", "plainLyrics", "lyricsUnavailable"]
            tryVerify(() => findChild(view, data.shown).visible)
            for (const name of names)
                compare(findChild(view, name).visible, name === data.shown, name)
            if (data.lines)
                compare(findChild(view, data.shown).model, data.lines)
            else
                compare(findChild(view, "lyricsUnavailable").text, "Paroles indisponibles pour ce titre.")
        }

        function test_fetchFailureOffersRetry() {
            const path = root.lyricsPath("broken")
            TestServer.status(path, 500)
            const view = createView("broken")
            tryVerify(() => findChild(view, "errorView")?.visible ?? false)
            const error = findChild(view, "errorView")
            verify(!findChild(view, "lyricsUnavailable").visible)
            TestServer.envelope(path, { lyrics: "Enfin", synced: false })
            mouseClick(findChild(error, "retryButton"))
            tryCompare(findChild(view, "plainLyrics"), "visible", true)
            compare(findChild(view, "plainLyrics").model, ["Enfin"])
        }

        // Thirty lines a second apart from 0:10, for the track "Chant", in a view.
        function createSecondsView() {
            let text = ""
            for (let i = 0; i < 30; ++i)
                text += "[00:" + String(10 + i).padStart(2, "0") + ".00]Ligne " + i + "\n"
            TestServer.envelope(root.lyricsPath("chant"), { lyrics: text, synced: true })
            TestApp.loadQueue(["Chant"])
            const view = createView("chant")
            const list = findChild(view, "syncedLyrics")
            tryCompare(list, "visible", true)
            return list
        }

        // The active line over a sequence of positions; nothing is lit nor scrolled before the
        // first timed line.
        function test_activeLineFollowsThePosition() {
            const list = createSecondsView()
            compare(list.activeIndex, -1)
            const top = list.contentY

            TransportControls.seek(5000)
            tryCompare(TransportControls, "positionMs", 5000)
            compare(list.indexAtPosition, -1)
            compare(list.activeIndex, -1)
            compare(list.contentY, top)

            const steps = [
                { at: 10000, active: 0, offset: 0 },
                { at: 15500, active: 5, offset: 220 },
                { at: 39999, active: 29, offset: -1 }
            ]
            for (const step of steps) {
                TransportControls.seek(step.at)
                tryCompare(list, "activeIndex", step.active, 1000, String(step.at))
                const end = list.contentHeight + list.topMargin + list.bottomMargin - list.height
                const offset = step.offset < 0 ? end : step.offset
                tryCompare(list, "contentY", top + offset, 2000, String(step.at))
                const line = findChild(list, "lyricLine" + step.active)
                verify(line.active)
                tryVerify(() => Qt.colorEqual(line.color, App.theme.primary))
                compare(line.font.weight, Font.Bold)
            }
        }

        // A line change scrolls and restyles in a few steps, the scroll in whole pixels: each
        // step is a frame for the software renderer, which a scroll at the display's rate multiplies.
        function test_lineChangeTakesFewSteps() {
            const list = createSecondsView()
            const top = list.contentY
            TransportControls.seek(10000)
            const first = findChild(list, "lyricLine0")
            tryCompare(first, "opacity", 1)

            const offsets = []
            const fading = []
            const scrolled = () => offsets.push(list.contentY - top)
            const faded = () => fading.push(first.opacity)
            list.contentYChanged.connect(scrolled)
            first.opacityChanged.connect(faded)
            TransportControls.seek(15500)
            tryCompare(list, "contentY", top + 220)
            tryCompare(first, "opacity", 0.55)
            tryCompare(findChild(list, "lyricLine5"), "opacity", 1)
            list.contentYChanged.disconnect(scrolled)
            first.opacityChanged.disconnect(faded)

            verify(offsets.length <= 9, JSON.stringify(offsets))
            verify(offsets.every(offset => offset === Math.round(offset)), JSON.stringify(offsets))
            verify(fading.length <= 7, JSON.stringify(fading))
        }

        // The dialog of a narrow window keeps the track it was opened for and closes with Fermer.
        function test_dialogStaysOnItsTrack() {
            TestServer.envelope(root.lyricsPath("aube"), { lyrics: "Matin", synced: false })
            TestApp.loadQueue(["Aube", "Brume"])
            const screen = createTemporaryObject(screenComponent, root)
            const button = findChild(screen, "lyricsButton")
            verify(button.visible)
            compare(button.tip, "Paroles")
            mouseClick(button)
            const dialog = findChild(screen, "lyricsDialog")
            verify(dialog)
            tryCompare(dialog, "opened", true)
            compare(dialog.trackId, "aube")
            tryCompare(findChild(dialog, "plainLyrics"), "visible", true)

            TransportControls.next()
            tryCompare(TransportControls, "currentTrackId", "brume")
            compare(dialog.trackId, "aube")
            compare(findChild(dialog, "plainLyrics").model, ["Matin"])

            const close = findChild(dialog, "closeLyricsButton")
            compare(close.ToolTip.text, "Fermer")
            mouseClick(close)
            tryVerify(() => findChild(screen, "lyricsDialog") === null)
        }
    }
}
