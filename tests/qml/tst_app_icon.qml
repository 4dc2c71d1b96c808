import QtQuick
import QtTest
import Calyra.App

// One icon element draws both sets: the media icons and the application's own.
Rectangle {
    id: root
    width: 200
    height: 200
    color: "white"

    Component {
        id: iconComponent
        AppIcon {
            width: 48
            height: 48
            color: "red"
        }
    }

    TestCase {
        name: "AppIcon"
        when: windowShown

        function pixelsLike(image, red, blue) {
            let count = 0
            for (let x = 0; x < image.width; ++x) {
                for (let y = 0; y < image.height; ++y) {
                    if ((image.red(x, y) > 200) === red && (image.blue(x, y) > 200) === blue
                            && image.green(x, y) < 100)
                        ++count
                }
            }
            return count
        }

        function redPixels(image) {
            return pixelsLike(image, true, false)
        }

        function test_drawsEitherSet_data() {
            return [
                { tag: "media set", name: "play_arrow_rounded", drawn: true },
                { tag: "media set, outlined", name: "remove_circle_outline_rounded", drawn: true },
                { tag: "application set", name: "home_rounded", drawn: true },
                { tag: "application set, outlined", name: "error_outline", drawn: true },
                { tag: "unknown name", name: "no_such_icon", drawn: false },
            ]
        }

        function test_drawsEitherSet(data) {
            const icon = createTemporaryObject(iconComponent, root, { name: data.name })
            verify(icon)
            waitForRendering(icon)
            compare(redPixels(grabImage(icon)) > 20, data.drawn)
        }
    
        // Icons of one name share their drawing: a change of colour or size must not show the old one.
        function test_followsColourAndSize() {
            const first = createTemporaryObject(iconComponent, root, { name: "home_rounded" })
            const second = createTemporaryObject(iconComponent, root, { name: "home_rounded", x: 60 })
            waitForRendering(second)
            second.color = "blue"
            waitForRendering(second)
            verify(pixelsLike(grabImage(second), false, true) > 20)
            compare(redPixels(grabImage(second)), 0)
            verify(redPixels(grabImage(first)) > 20)

            const before = redPixels(grabImage(first))
            first.width = 96
            first.height = 96
            waitForRendering(first)
            verify(redPixels(grabImage(first)) > 3 * before)
        }
    }
}
