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

    Component {
        id: screenComponent
        FullPlayerScreen {
            width: root.width
            height: root.height
        }
    }
    Component {
        id: sidePanelComponent
        SidePanel {
            width: 400
            height: 500
        }
    }
    Component {
        id: miniComponent
        MiniPlayerBar {
            width: root.width
        }
    }
    Component {
        id: shellComponent
        AppShell {
            width: root.width
            height: root.height
        }
    }

    MessageBarView {}

    TestCase {
        name: "Player"
        when: windowShown

        function initTestCase() {
            TestApp.signIn()
        }

        function cleanup() {
            TestCast.reset()
            TestApp.setBuffered(0)
            if (TransportControls.shuffleOn)
                TransportControls.toggleShuffle()
            tryCompare(TransportControls, "shuffleOn", false)
            while (TransportControls.repeatMode !== "none") {
                const mode = TransportControls.repeatMode
                TransportControls.cycleRepeat()
                tryVerify(() => TransportControls.repeatMode !== mode)
            }
            if (TransportControls.playing)
                TransportControls.togglePlayPause()
            tryCompare(TransportControls, "playing", false)
            TestApp.loadQueue([])
            App.router.go("/home")
        }

        function createScreen(properties) {
            const screen = createTemporaryObject(screenComponent, root, properties ?? {})
            verify(screen)
            return screen
        }

        function shown(item) {
            return item.visible && item.width > 0
        }

        // On the shell's player route nothing loaded gives the invitation, and no mini player.
        function test_emptyState() {
            App.router.go("/player")
            const shell = createTemporaryObject(shellComponent, root)
            waitForRendering(shell)
            compare(findChild(shell, "miniPlayerSlot").visible, false)
            const screen = findChild(shell, "fullPlayerScreen")
            verify(screen)
            verify(findChild(screen, "emptyPlayer").visible)
            verify(!findChild(screen, "playerBody").visible)
            for (const name of ["collapseButton", "lyricsButton", "castButton"])
                verify(!findChild(screen, name).visible, name)
            const explore = findChild(screen, "exploreButton")
            compare(explore.text, "Explorer la musique")
            mouseClick(explore)
            compare(App.router.path, "/catalog")
        }

        // The shell builds its mini player with the first item to play, then keeps it.
        function test_miniPlayerComesWithTheFirstItem() {
            const shell = createTemporaryObject(shellComponent, root)
            waitForRendering(shell)
            const slot = findChild(shell, "miniPlayerSlot")
            compare(findChild(shell, "miniPlayerBar"), null)
            compare(slot.height, 0)
            TestApp.loadQueue(["Aube"])
            tryVerify(() => findChild(shell, "miniPlayerBar") !== null)
            const bar = findChild(shell, "miniPlayerBar")
            tryVerify(() => slot.height > 0)
            compare(slot.height, bar.implicitHeight)
            TestApp.loadQueue([])
            tryCompare(slot, "height", 0)
            compare(findChild(shell, "miniPlayerBar"), bar)
        }

        function test_itemShowsTitleAndBarActions() {
            TestApp.loadQueue(["Aube", "Brume"])
            const screen = createScreen({ windowWidth: 1100 })
            verify(!findChild(screen, "emptyPlayer").visible)
            compare(findChild(screen, "playerTitle").text, "Aube")
            compare(findChild(screen, "playerArtist").text, "Artiste")
            compare(findChild(screen, "collapseButton").tip, "Réduire le lecteur")
            compare(findChild(screen, "castButton").tip, "Diffuser sur un appareil")
            mouseClick(findChild(screen, "collapseButton"))
            compare(App.router.path, "/home")
        }

        // The cast button opens the sheet, and shows the device while casting.
        function test_castButton() {
            TestCast.reset()
            TestApp.loadQueue(["Aube", "Brume"])
            const screen = createScreen({ windowWidth: 1100 })
            const button = findChild(screen, "castButton")
            compare(button.iconName, "cast_rounded")
            verify(!findChild(screen, "castingLabel").visible)
            mouseClick(button)
            const sheet = screen.castSheet
            tryCompare(sheet, "opened", true)
            sheet.close()
            tryCompare(sheet, "visible", false)
            TestCast.connectTo("Salon")
            compare(button.iconName, "cast_connected_rounded")
            compare(button.tip, "Cast vers Salon")
            compare(button.iconColor, App.theme.primary)
            const label = findChild(screen, "castingLabel")
            verify(label.visible)
            compare(label.text, "Diffusion sur Salon")
            TestCast.reset()
            tryCompare(label, "visible", false)
            if (TransportControls.playing)
                TransportControls.togglePlayPause()
        }

        // While casting every transport command reaches the receiver, from either player, and
        // the local player stays as it was.
        function test_castingRoutesCommandsToTheReceiver_data() {
            return [
                { tag: "play", on: "full", button: "playPauseButton", call: "play" },
                { tag: "pause", on: "full", button: "playPauseButton", report: "playing", call: "pause" },
                { tag: "next", on: "full", button: "nextButton", call: "load" },
                { tag: "previous", on: "full", button: "previousButton", fromSecond: true, call: "load" },
                { tag: "seek by tap", on: "full", button: "seekArea", call: "seek", nearMs: 60000 },
                { tag: "seek by key", on: "full", seekBy: 10000, call: "seek", nearMs: 70000 },
                { tag: "mini play", on: "mini", button: "playPauseButton", call: "play" },
                { tag: "mini pause", on: "mini", button: "playPauseButton", report: "buffering", call: "pause" },
                { tag: "mini next", on: "mini", button: "nextButton", call: "load" },
                { tag: "mini previous", on: "mini", button: "previousButton", fromSecond: true, call: "load" }
            ]
        }

        function test_castingRoutesCommandsToTheReceiver(data) {
            TestCast.reset()
            TestApp.loadQueue(["Aube", "Brume"], "", data.fromSecond ? 1 : 0)
            const title = Playback.title
            const view = data.on === "full" ? createScreen({ windowWidth: 1100 })
                                             : createTemporaryObject(miniComponent, root)
            TestCast.connectTo("Salon")
            tryCompare(TransportControls, "casting", true)
            TestCast.reportPosition(60000, 240000)
            if (data.report)
                TestCast.report(data.report)
            const calls = TestCast.sessionCalls().length
            const seeks = TestApp.engineSeeks().length

            // A tap lands within a pixel of the bar's quarter.
            let toleranceMs = 0
            if (data.seekBy) {
                TransportControls.seekBy(data.seekBy)
            } else {
                const button = findChild(view, data.button)
                tryVerify(() => button.enabled && button.width > 0)
                if (data.button === "seekArea") {
                    const bar = findChild(view, "seekBase")
                    toleranceMs = 240000 / bar.width
                    mouseClick(button, bar.x + bar.width / 4, button.height / 2)
                } else {
                    mouseClick(button)
                }
            }

            tryVerify(() => TestCast.sessionCalls().length === calls + 1, 5000, JSON.stringify(TestCast.sessionCalls()))
            const call = TestCast.sessionCalls()[calls].split(" ")
            compare(call[0], data.call)
            if (data.nearMs !== undefined)
                verify(Math.abs(Number(call[1]) - data.nearMs) <= toleranceMs, call[1])
            compare(TestApp.localPlaying(), false)
            compare(TestApp.engineSeeks().length, seeks)
            compare(Playback.title, title)
        }

        // The receiver's state is what the full player shows; shuffle and repeat show off and
        // refuse, and everything comes back as it was once playback returns here.
        function test_castingShowsTheReceiver() {
            TestCast.reset()
            TestApp.loadQueue(["Aube", "Brume"])
            const screen = createScreen({ windowWidth: 1100 })
            const shuffle = findChild(screen, "shuffleButton")
            const repeat = findChild(screen, "repeatButton")
            // The handler takes the buffered length with the next change of state.
            TestApp.setBuffered(50000)
            mouseClick(shuffle)
            mouseClick(repeat)
            tryCompare(TransportControls, "repeatMode", "all")
            tryCompare(TransportControls, "shuffleOn", true)
            tryCompare(TransportControls, "bufferedMs", 50000)

            TestCast.connectTo("Salon")
            const icon = findChild(screen, "playPauseIcon")
            const elapsed = findChild(screen, "elapsedTime")
            const total = findChild(screen, "totalTime")
            tryCompare(shuffle, "enabled", false)
            verify(!repeat.enabled)
            compare(shuffle.tip, "Activer la lecture aléatoire")
            verify(!Qt.colorEqual(shuffle.iconColor, App.theme.primary))
            compare(repeat.tip, "Activer la répétition")
            compare(repeat.iconName, "repeat_rounded")
            compare(icon.name, "play_arrow_rounded")

            TestCast.report("playing")
            TestCast.reportPosition(60000, 240000)
            tryCompare(icon, "name", "pause_rounded")
            tryCompare(elapsed, "text", "1:00")
            compare(total.text, "4:00")
            compare(TransportControls.bufferedMs, 0)
            compare(findChild(screen, "seekBuffered").width, 0)
            compare(findChild(screen, "seekProgress").width, Math.round(findChild(screen, "seekBase").width / 4))
            TestCast.report("paused")
            tryCompare(icon, "name", "play_arrow_rounded")

            // Refused here, as the disabled buttons are.
            TransportControls.toggleShuffle()
            TransportControls.cycleRepeat()

            Casting.stopCasting()
            tryCompare(shuffle, "enabled", true)
            verify(repeat.enabled)
            tryCompare(TransportControls, "shuffleOn", true)
            compare(TransportControls.repeatMode, "all")
            verify(Qt.colorEqual(shuffle.iconColor, App.theme.primary))
            tryCompare(findChild(screen, "seekBuffered"), "width", Math.round(findChild(screen, "seekBase").width / 2))
            // The local player resumes where the receiver was, and takes the commands again.
            tryCompare(icon, "name", "pause_rounded")
            tryCompare(elapsed, "text", "1:00")
            compare(total.text, "1:40")
            const calls = TestCast.sessionCalls()
            compare(calls[calls.length - 1], "stop")
            mouseClick(findChild(screen, "nextButton"))
            tryCompare(Playback, "title", "Brume")
            compare(TestCast.sessionCalls(), calls)
        }

        // Loaded but not started: play, and no time gone yet; a press starts and shows pause.
        function test_playPauseBeforePlaying() {
            TestApp.loadQueue(["Aube"])
            const screen = createScreen()
            const button = findChild(screen, "playPauseButton")
            compare(findChild(screen, "playPauseIcon").name, "play_arrow_rounded")
            compare(button.ToolTip.text, "Lire")
            compare(findChild(screen, "elapsedTime").text, "0:00")
            compare(findChild(screen, "totalTime").text, "1:40")
            mouseClick(button)
            tryCompare(findChild(screen, "playPauseIcon"), "name", "pause_rounded")
            compare(button.ToolTip.text, "Mettre en pause")
        }

        function test_totalTimes_data() {
            return [
                { tag: "unknown duration", title: "Inconnue", durationMs: -1, seekMs: 0, elapsed: "0:00", total: "0:00" },
                { tag: "under an hour", title: "Courte", durationMs: 3599000, seekMs: 61000, elapsed: "1:01", total: "59:59" },
                { tag: "from one hour", title: "Longue", durationMs: 3725000, seekMs: 3600000, elapsed: "1:00:00", total: "1:02:05" }
            ]
        }

        function test_totalTimes(data) {
            TestApp.setStreamDuration(data.title, data.durationMs)
            TestApp.loadQueue([data.title])
            const screen = createScreen()
            tryCompare(findChild(screen, "totalTime"), "text", data.total)
            if (data.seekMs > 0)
                TransportControls.seek(data.seekMs)
            tryCompare(findChild(screen, "elapsedTime"), "text", data.elapsed)
        }

        // A tap on the bar as drawn seeks to the matching share of the track, the ends included,
        // and the thumb then stands over that point without leaving the seek bar.
        function test_seekByTap_data() {
            return [
                { tag: "start", share: 0, elapsed: "0:00" },
                { tag: "quarter", share: 0.25, elapsed: "0:25" },
                { tag: "end", share: 1, elapsed: "1:40" },
                { tag: "left of the bar", share: 0, offset: -8, elapsed: "0:00" }
            ]
        }

        function test_seekByTap(data) {
            TestApp.loadQueue(["Aube"])
            const screen = createScreen()
            if (data.share === 0)
                TransportControls.seek(50000)
            const area = findChild(screen, "seekArea")
            const bar = findChild(screen, "seekBase")
            const thumb = findChild(screen, "seekThumb")
            tryVerify(() => area.enabled && bar.width > 0)
            mouseClick(area, bar.x + bar.width * data.share + (data.offset ?? 0), area.height / 2)
            // Within one pixel of the bar.
            const pixelMs = 100000 / bar.width
            const wantedMs = 100000 * data.share
            tryVerify(() => Math.abs(TransportControls.positionMs - wantedMs) <= pixelMs)
            const seeks = TestApp.engineSeeks()
            verify(Math.abs(seeks[seeks.length - 1] - wantedMs) <= pixelMs)
            compare(findChild(screen, "elapsedTime").text, data.elapsed)
            tryVerify(() => Math.abs(thumb.x + thumb.width / 2 - (bar.x + bar.width * data.share)) <= 1)
            verify(thumb.x >= 0)
            verify(thumb.x + thumb.width <= findChild(screen, "seekBar").width)
        }

        // Reached by Tab, the bar seeks by keys within the track and shows its ring; a tap does
        // not give it focus.
        function test_seekByKeys_data() {
            return [
                { tag: "right", key: Qt.Key_Right, wantedMs: 55000 },
                { tag: "left", key: Qt.Key_Left, wantedMs: 45000 },
                { tag: "page up", key: Qt.Key_PageUp, wantedMs: 80000 },
                { tag: "page down past the start", key: Qt.Key_PageDown, wantedMs: 0, from: 20000 },
                { tag: "page up past the end", key: Qt.Key_PageUp, wantedMs: 100000, from: 90000 },
                { tag: "home", key: Qt.Key_Home, wantedMs: 0 }
            ]
        }

        function test_seekByKeys(data) {
            TestApp.loadQueue(["Aube"])
            const screen = createScreen()
            const bar = findChild(screen, "seekBar")
            const area = findChild(screen, "seekArea")
            tryVerify(() => area.enabled)
            mouseClick(area, area.width / 2, area.height / 2)
            verify(!bar.activeFocus)
            verify(bar.activeFocusOnTab)
            TransportControls.seek(data.from ?? 50000)
            tryVerify(() => Math.abs(TransportControls.positionMs - (data.from ?? 50000)) < 1000)
            bar.forceActiveFocus(Qt.TabFocusReason)
            verify(findChild(bar, "focusRing").visible)
            const before = TransportControls.positionMs
            keyClick(data.key)
            tryVerify(() => Math.abs(TransportControls.positionMs - data.wantedMs) < 1000,
                      5000, TransportControls.positionMs + " from " + before)
        }

        // What goes wrong with playback reaches the listener on the message bar, with its text.
        function test_playbackFailuresAreShown_data() {
            return [
                { tag: "a command that fails", failStream: "Panne", error: "Flux introuvable" },
                { tag: "the stream breaking off", error: "Le flux s'est interrompu" },
                { tag: "no audio output", error: "Aucune sortie audio", noOutput: true }
            ]
        }

        function test_playbackFailuresAreShown(data) {
            MessageBar.dismiss()
            if (data.failStream) {
                TestApp.failStream(data.failStream, data.error)
                TestApp.loadQueue(["Aube", data.failStream])
                TransportControls.next()
            } else {
                TestApp.loadQueue(["Aube"])
                TestApp.failPlaying(data.error, data.noOutput ?? false)
            }
            tryVerify(() => MessageBar.shown && MessageBar.text.includes(data.error), 5000, MessageBar.text)
            MessageBar.dismiss()
        }

        // The same failure over and over makes one message while it is fresh, and a new one later.
        function test_repeatedFailureIsShownOnce() {
            MessageBar.dismiss()
            for (let i = 0; i < 3; ++i) {
                TestApp.loadQueue(["Aube"])
                TestApp.failPlaying("Coupure")
            }
            tryCompare(MessageBar, "text", "Coupure")
            MessageBar.dismiss()
            verify(!MessageBar.shown)

            TestApp.advanceClock(5000)
            TestApp.loadQueue(["Aube"])
            TestApp.failPlaying("Coupure")
            tryCompare(MessageBar, "shown", true)
            compare(MessageBar.text, "Coupure")
            MessageBar.dismiss()
        }

        function test_repeatCycle() {
            TestApp.loadQueue(["Aube"])
            const screen = createScreen()
            const button = findChild(screen, "repeatButton")
            const steps = [
                { mode: "none", icon: "repeat_rounded", tip: "Activer la répétition", lit: false },
                { mode: "all", icon: "repeat_rounded", tip: "Changer le mode de répétition", lit: true },
                { mode: "one", icon: "repeat_one_rounded", tip: "Changer le mode de répétition", lit: true },
                { mode: "none", icon: "repeat_rounded", tip: "Activer la répétition", lit: false }
            ]
            for (let i = 0; i < steps.length; ++i) {
                if (i > 0)
                    mouseClick(button)
                tryCompare(TransportControls, "repeatMode", steps[i].mode)
                compare(button.iconName, steps[i].icon, i)
                compare(button.tip, steps[i].tip, i)
                compare(Qt.colorEqual(button.iconColor, App.theme.primary), steps[i].lit, i)
            }
        }

        function test_shuffleToggles() {
            TestApp.loadQueue(["Aube", "Brume"])
            const screen = createScreen()
            const button = findChild(screen, "shuffleButton")
            compare(button.tip, "Activer la lecture aléatoire")
            mouseClick(button)
            tryCompare(TransportControls, "shuffleOn", true)
            compare(button.tip, "Désactiver la lecture aléatoire")
            verify(Qt.colorEqual(button.iconColor, App.theme.primary))
            mouseClick(button)
            tryCompare(TransportControls, "shuffleOn", false)
            verify(!Qt.colorEqual(button.iconColor, App.theme.primary))
        }

        // The same track twice in the queue: both rows carry the mark.
        function test_queueHighlightsEveryRowOfTheCurrentTrack() {
            TestApp.loadQueue(["Aube", "Brume", "Aube"])
            const panel = createTemporaryObject(sidePanelComponent, root, {
                trackId: TransportControls.currentTrackId, queue: TransportControls.queue
            })
            compare(findChild(panel, "queueTab").checked, true)
            const list = findChild(panel, "queueRows")
            tryCompare(list, "count", 3)
            const marks = [true, false, true]
            tryVerify(() => list.itemAtIndex(2) !== null)
            for (let i = 0; i < 3; ++i)
                compare(findChild(list.itemAtIndex(i), "currentMark").visible, marks[i], i)
            compare(findChild(list.itemAtIndex(1), "duration").visible, false)

            panel.queue = []
            verify(findChild(panel, "emptyQueue").visible)
            compare(findChild(panel, "emptyQueue").text, "File vide.")
        }

        // The lyrics button follows the window; the side panel follows the body's own width.
        function test_layoutPerWidth_data() {
            return [
                { tag: "859", window: 859, lyricsButton: true, sidePanel: false },
                { tag: "860 with the rail", window: 860, lyricsButton: false, sidePanel: false },
                { tag: "1100 with the wide rail", window: 1100, lyricsButton: false, sidePanel: false },
                { tag: "body at least 860", window: 1400, lyricsButton: false, sidePanel: true }
            ]
        }

        function test_layoutPerWidth(data) {
            TestApp.loadQueue(["Aube"])
            App.router.go("/player")
            const shell = createTemporaryObject(shellComponent, root)
            shell.width = data.window
            const screen = findChild(shell, "fullPlayerScreen")
            verify(screen)
            screen.windowWidth = data.window
            waitForRendering(shell)
            compare(findChild(screen, "lyricsButton").visible, data.lyricsButton)
            compare(findChild(screen, "sidePanelSlot").active, data.sidePanel)
            const body = findChild(screen, "playerBody")
            compare(body.width >= 860, data.sidePanel, "body " + body.width)
        }

        function test_keyboardTransport() {
            App.router.go("/home")
            const shell = createTemporaryObject(shellComponent, root)
            waitForRendering(shell)
            TestApp.loadQueue(["Aube", "Brume"])

            keyClick(Qt.Key_Space)
            tryCompare(TransportControls, "playing", true)
            keyClick(Qt.Key_Space)
            tryCompare(TransportControls, "playing", false)

            keyClick(Qt.Key_Right, Qt.ControlModifier)
            tryCompare(Playback, "title", "Brume")
            keyClick(Qt.Key_Left, Qt.ControlModifier)
            tryCompare(Playback, "title", "Aube")

            keyClick(Qt.Key_Right, Qt.ShiftModifier)
            tryCompare(TransportControls, "positionMs", 10000)
            keyClick(Qt.Key_Right, Qt.ShiftModifier)
            tryCompare(TransportControls, "positionMs", 20000)
            keyClick(Qt.Key_Left, Qt.ShiftModifier)
            tryCompare(TransportControls, "positionMs", 10000)

            keyClick(Qt.Key_L, Qt.ControlModifier)
            compare(App.router.path, "/player")
        }

        // Typing in the search field: the keys edit the text and playback does not move.
        function test_noTransportKeysWhileTyping() {
            const shell = createTemporaryObject(shellComponent, root)
            waitForRendering(shell)
            TestApp.loadQueue(["Aube", "Brume"])
            keyClick(Qt.Key_F, Qt.ControlModifier)
            tryVerify(() => Window.activeFocusItem && "cursorPosition" in Window.activeFocusItem)
            compare(App.router.path, "/search")
            const seeks = TestApp.engineSeeks().length

            // Shortcuts act within the key press itself, so nothing later can still come.
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Right, Qt.ControlModifier)
            keyClick(Qt.Key_Right, Qt.ShiftModifier)
            keyClick(Qt.Key_L, Qt.ControlModifier)
            compare(TransportControls.playing, false)
            compare(Playback.title, "Aube")
            compare(TestApp.engineSeeks().length, seeks)
            compare(App.router.path, "/search")
        }
    }
}
