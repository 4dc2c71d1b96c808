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

        function redPixels(image) {
            let count = 0
            for (let x = 0; x < image.width; ++x) {
                for (let y = 0; y < image.height; ++y) {
                    if (image.red(x, y) > 200 && image.green(x, y) < 100)
                        ++count
                }
            }
            return count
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
    }
}
