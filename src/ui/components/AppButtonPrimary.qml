pragma ComponentBehavior: Bound
import QtQuick
import Vyx

// Filled button in the primary colours; `fullWidth` stretches it to its parent.
AppButtonBase {
    id: control
    property bool fullWidth: false
    width: fullWidth && parent ? parent.width : implicitWidth
    implicitWidth: label.implicitWidth + 48
    implicitHeight: 40
    opacity: enabled ? 1 : VYXTheme.disabledOpacity

    background: Rectangle {
        radius: VYXTheme.shapeMedium
        color: control.down ? Qt.darker(VYXTheme.primary, 1.15)
                            : control.hovered ? Qt.lighter(VYXTheme.primary, 1.08) : VYXTheme.primary
        AppFocusRing { shown: control.visualFocus || control.activeFocus }
    }
    contentItem: AppText {
        id: label
        text: control.text
        textStyle: VYXTheme.bodyMedium
        color: VYXTheme.textOnPrimary
        horizontalAlignment: Text.AlignHCenter
    }
}
