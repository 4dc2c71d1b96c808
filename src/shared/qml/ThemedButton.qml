import QtQuick
import QtQuick.Controls
import Calyra.App

// A button drawn from the theme in force: "filled" (primary), "tonal", "outlined" or "text",
// rounded as the theme says, with an optional icon before its label (never upper-cased).
Button {
    id: button

    property string kind: "filled"
    property string iconName

    readonly property color foreground: kind === "filled" ? App.theme.onPrimary
                                      : kind === "tonal" ? App.theme.onSurface
                                      : App.theme.primary

    implicitHeight: 40
    // The style's insets would leave 28 of the 40 drawn.
    topInset: 0
    bottomInset: 0
    leftPadding: 20
    rightPadding: 20
    font.capitalization: Font.MixedCase
    font.weight: Font.Medium

    // Space presses a focused button already; Enter does too.
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: IconText {
        iconName: button.iconName
        text: button.text
        color: button.foreground
        font: button.font
        enabled: button.enabled
    }

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 40
        radius: App.theme.buttonRadius
        opacity: button.enabled ? 1 : 0.38
        color: {
            if (button.kind === "filled")
                return App.theme.primary
            // A tint of its own, so that it stands out on raised containers too.
            if (button.kind === "tonal")
                return Qt.alpha(App.theme.primary, 0.22)
            return "transparent"
        }
        border.width: button.kind === "outlined" ? 1 : 0
        border.color: App.theme.outlinedButtonBorder

        // Pressed and hovered states, over whatever the kind draws.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: button.foreground
            opacity: button.down ? 0.16 : button.hovered || button.visualFocus ? 0.08 : 0
        }
        FocusRing {
            shown: button.visualFocus
            radius: parent.radius + 3
        }
    }
}
