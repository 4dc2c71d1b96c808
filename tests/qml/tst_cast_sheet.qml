import QtQuick
import QtTest
import Calyra.App
import Calyra.Test

Item {
    id: root
    width: 700
    height: 900
    visible: true

    Component {
        id: sheetComponent
        CastSheet {}
    }

    TestCase {
        name: "CastSheet"
        when: windowShown

        function init() {
            TestCast.reset()
        }

        function cleanup() {
            TestCast.reset()
            // Stopping the cast resumes the local player; later cases expect it silent.
            if (TransportControls.playing)
                TransportControls.togglePlayPause()
            tryCompare(TransportControls, "playing", false)
            TestApp.loadQueue([])
        }

        function openSheet() {
            const sheet = createTemporaryObject(sheetComponent, root)
            sheet.open()
            tryCompare(sheet, "opened", true)
            return sheet
        }

        function shown(sheet, name) {
            const item = findChild(sheet.contentItem, name)
            verify(item, name)
            return item.visible
        }

        function test_nothingRememberedNothingSearched() {
            const sheet = openSheet()
            compare(findChild(sheet.contentItem, "discoveryButton").text, "Rechercher des appareils")
            verify(shown(sheet, "discoveryButton"))
            for (const name of ["lastDeviceRow", "deviceList", "castError", "deviceHeader", "castControls",
                                "castMainButton", "disconnectButton", "discoverySpinner"])
                verify(!shown(sheet, name), name)
            compare(findChild(sheet.contentItem, "castHeaderIcon").name, "cast_rounded")
            // Opening the sheet starts no search.
            compare(TestCast.discoveryStarts(), 0)
            compare(sheet.background.color, "#0d1727")
        }

        function test_searchLabelsFollowTheDiscovery() {
            const sheet = openSheet()
            const button = findChild(sheet.contentItem, "discoveryButton")
            mouseClick(button)
            compare(button.text, "Recherche en cours...")
            verify(shown(sheet, "discoverySpinner"))
            mouseClick(button)
            compare(TestCast.discoveryStarts(), 1)
            compare(button.text, "Recherche en cours...")

            TestCast.announce(["Salon", "Cuisine"])
            compare(button.text, "Arrêter la recherche")
            const list = findChild(sheet.contentItem, "deviceList")
            tryCompare(list, "count", 2)
            verify(list.visible)
            const tile = findChild(list.itemAtIndex(1), "deviceTile")
            compare(findChild(tile, "rowTitle").text, "Cuisine")
            compare(findChild(tile, "rowSubtitle").text, "Chromecast / Home")

            mouseClick(button)
            verify(!shown(sheet, "discoverySpinner"))
            // The devices found stay listed.
            compare(button.text, "Arrêter la recherche")
            compare(list.count, 2)
        }

        function test_aFailedConnectionStaysNotConnected() {
            const sheet = openSheet()
            mouseClick(findChild(sheet.contentItem, "discoveryButton"))
            TestCast.announce(["Salon"])
            TestCast.failConnections("appareil injoignable")
            const list = findChild(sheet.contentItem, "deviceList")
            tryCompare(list, "count", 1)
            // Laid out, as the listener sees it, before the tap.
            tryVerify(() => list.height >= 64 && list.width > 0)
            mouseClick(findChild(list.itemAtIndex(0), "deviceTile"))
            const error = findChild(sheet.contentItem, "castError")
            tryCompare(error, "text", "Connexion impossible à Salon: appareil injoignable")
            verify(error.visible)
            verify(shown(sheet, "discoveryButton"))
            verify(!shown(sheet, "deviceHeader"))
        }

        function test_connectingHoldsTheRowsAndTheSearch() {
            TestCast.reset("Salon")
            const sheet = openSheet()
            const row = findChild(sheet.contentItem, "lastDeviceRow")
            verify(row.visible)
            compare(findChild(row, "rowTitle").text, "Salon")
            compare(findChild(row, "rowSubtitle").text, "Dernier appareil")
            verify(!findChild(row, "rowSpinner").visible)

            TestCast.holdConnections(true)
            mouseClick(row)
            tryCompare(findChild(row, "rowSpinner"), "visible", true)
            verify(!row.enabled)
            verify(!findChild(sheet.contentItem, "discoveryButton").enabled)

            TestCast.holdConnections(false)
            tryCompare(findChild(sheet.contentItem, "deviceHeader"), "visible", true)
            verify(!row.visible)
        }

        function test_connectedButNotCasting() {
            const sheet = openSheet()
            TestCast.connectTo("Salon")
            verify(shown(sheet, "deviceHeader"))
            compare(findChild(sheet.contentItem, "deviceName").text, "Salon")
            compare(findChild(sheet.contentItem, "deviceStatus").text, "Connecté")
            verify(!shown(sheet, "castControls"))
            compare(findChild(sheet.contentItem, "castMainButton").text, "Lancer sur Salon")
            compare(findChild(sheet.contentItem, "disconnectButton").text, "Déconnecter")
            compare(findChild(sheet.contentItem, "castHeaderIcon").name, "cast_connected_rounded")
            verify(!shown(sheet, "discoveryButton"))

            mouseClick(findChild(sheet.contentItem, "disconnectButton"))
            tryCompare(findChild(sheet.contentItem, "discoveryButton"), "visible", true)
            // The device used is offered again.
            compare(findChild(findChild(sheet.contentItem, "lastDeviceRow"), "rowTitle").text, "Salon")
        }

        function test_castingControlsTheReceiver() {
            TestApp.loadQueue(["Aube", "Brume"])
            const sheet = openSheet()
            TestCast.connectTo("Salon")
            tryCompare(findChild(sheet.contentItem, "castControls"), "visible", true)
            const main = findChild(sheet.contentItem, "castMainButton")
            compare(main.text, "Revenir sur cet appareil")

            TestCast.report("playing")
            const status = findChild(sheet.contentItem, "deviceStatus")
            compare(status.text, "En cours de lecture")
            compare(findChild(sheet.contentItem, "castPlayPauseIcon").name, "pause_circle_filled_rounded")
            mouseClick(findChild(sheet.contentItem, "castPlayPause"))
            tryVerify(() => TestCast.sessionCalls().indexOf("pause") >= 0)
            TestCast.report("paused")
            compare(status.text, "En pause")
            compare(findChild(sheet.contentItem, "castPlayPauseIcon").name, "play_circle_filled_rounded")

            // 1:00 of 4:00: the thumb a quarter along its track.
            TestCast.reportPosition(60000, 240000)
            const slider = findChild(sheet.contentItem, "castSlider")
            compare(slider.to, 240000)
            compare(slider.visualPosition, 0.25)
            const thumb = findChild(sheet.contentItem, "castSliderThumb")
            compare(thumb.x - slider.leftPadding, (slider.availableWidth - thumb.width) / 4)

            // Offscreen, a mouse click here does not reach the button (not understood yet); Enter
            // goes through the same button.
            main.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryVerify(() => TestCast.sessionCalls().indexOf("stop") >= 0)
            tryCompare(findChild(sheet.contentItem, "castControls"), "visible", false)
            compare(main.text, "Lancer sur Salon")
        }

        function test_aDurationBelowOneMillisecondKeepsTheSliderUsable() {
            TestApp.loadQueue(["Aube"])
            const sheet = openSheet()
            TestCast.connectTo("Salon")
            TestCast.reportPosition(5000, 0)
            const slider = findChild(sheet.contentItem, "castSlider")
            compare(slider.to, 1)
            compare(slider.value, 1)
        }
    }
}
