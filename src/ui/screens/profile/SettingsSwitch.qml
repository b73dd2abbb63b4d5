pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vyx
import Vyx.Screens.Profile

// The on/off control of a settings row; Enter, Space and Select toggle it.
T.Switch {
    id: control
    anchors.centerIn: parent
    activeFocusOnTab: true
    focusPolicy: Qt.StrongFocus
    implicitWidth: 52
    implicitHeight: 32
    Keys.onPressed: (event) => {
        if (SpatialFocus.isActivationKey(event.key)) {
            event.accepted = true
            if (!event.isAutoRepeat) {
                control.toggle()
                control.toggled()
            }
        }
    }
    indicator: Rectangle {
        width: 52; height: 32; radius: 16
        color: control.checked ? VYXTheme.primary : VYXTheme.surfaceContainerHighest
        border.width: control.activeFocus ? 2 : (control.checked ? 0 : 2)
        border.color: control.activeFocus ? VYXTheme.textOnSurface : VYXTheme.divider
        Rectangle {
            width: control.checked ? 24 : 16
            height: width
            radius: width / 2
            anchors.verticalCenter: parent.verticalCenter
            x: control.checked ? parent.width - width - 4 : 8
            color: control.checked ? VYXTheme.textOnPrimary : VYXTheme.textMuted
        }
    }
}
