pragma ComponentBehavior: Bound
import QtQuick
import Vyx

// A category tab: highest surface container when selected, the page
// background when enabled, the surface colour (at half opacity) when not.
AppButtonBase {
    id: control
    property bool selected: false
    implicitWidth: label.implicitWidth + 32
    implicitHeight: 40
    opacity: enabled ? 1 : VYXTheme.disabledOpacity

    background: Rectangle {
        radius: VYXTheme.shapeMedium
        color: control.selected ? VYXTheme.surfaceContainerHighest
                                : !control.enabled ? VYXTheme.surface
                                : control.hovered ? Qt.lighter(VYXTheme.background, 1.25) : VYXTheme.background
        AppFocusRing { shown: control.activeFocus }
    }
    contentItem: AppText {
        id: label
        text: control.text
        textStyle: VYXTheme.bodyMedium
        horizontalAlignment: Text.AlignHCenter
    }
}
