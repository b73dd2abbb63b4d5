pragma ComponentBehavior: Bound
import QtQuick
import Vyx

// Flat text in a stadium-shaped tap area; white or in the primary colour.
AppButtonBase {
    id: control
    property bool white: false
    implicitWidth: label.implicitWidth + 24
    implicitHeight: 40
    opacity: enabled ? 1 : VYXTheme.disabledOpacity

    background: Rectangle {
        radius: height / 2
        color: control.down ? "#33FCFCFF" : (control.hovered || control.activeFocus) ? "#1AFCFCFF" : "transparent"
        AppFocusRing { shown: control.activeFocus; radius_: height / 2 }
    }
    contentItem: AppText {
        id: label
        text: control.text
        textStyle: VYXTheme.bodyMedium
        color: control.white ? VYXTheme.textOnSurface : VYXTheme.primary
        horizontalAlignment: Text.AlignHCenter
    }
}
