import QtQuick
import QtQuick.Controls

// A page stack whose every page comes in the same way: fading in while it slides up from 3 % of
// its height below its place (280 ms, ease-out cubic), and leaves the reverse way on pop
// (240 ms, ease-in cubic on the reversed time). Pages are see-through over the shell's
// background, so the covered page goes at once rather than show through the incoming one while
// that fades in (or while a heavy page's first frame is slow); it is whole again on pop.
StackView {
    id: stack

    readonly property int forwardDuration: 280
    readonly property int reverseDuration: 240
    readonly property real slideOffset: 0.03

    pushEnter: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: stack.forwardDuration; easing.type: Easing.OutCubic }
            NumberAnimation { property: "y"; from: stack.height * stack.slideOffset; to: 0; duration: stack.forwardDuration; easing.type: Easing.OutCubic }
        }
    }
    pushExit: Transition {
        PropertyAction { property: "opacity"; value: 0 }
    }
    replaceEnter: stack.pushEnter
    replaceExit: stack.pushExit
    popEnter: Transition {
        PropertyAction { property: "opacity"; value: 1 }
    }
    // Backwards the curve is ease-in cubic over the reversed time: opacity (1 - t)^3, which is
    // ease-out cubic from 1 to 0.
    popExit: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: stack.reverseDuration; easing.type: Easing.OutCubic }
            NumberAnimation { property: "y"; from: 0; to: stack.height * stack.slideOffset; duration: stack.reverseDuration; easing.type: Easing.OutCubic }
        }
    }
}
