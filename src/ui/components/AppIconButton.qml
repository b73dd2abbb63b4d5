pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vyx

// Borderless icon button with a tooltip.
AppButtonBase {
    id: control
    property string glyph: ""
    property string tooltip: ""
    property int iconSize: 24
    property color iconColor: VYXTheme.textOnSurface
    implicitWidth: Math.max(40, iconSize + 16)
    implicitHeight: implicitWidth
    opacity: enabled ? 1 : 0.38
    Accessible.name: tooltip

    // Never above a dialog opened over the button.
    ToolTip.visible: tooltip.length > 0 && (hovered || visualFocus) && AppDialogs.levelOf(control) === AppDialogs.openLevels
    ToolTip.text: tooltip
    ToolTip.delay: 600

    background: Rectangle {
        radius: width / 2
        color: control.down ? "#33FCFCFF" : (control.hovered || control.activeFocus) ? "#1FFCFCFF" : "transparent"
        AppFocusRing { shown: control.activeFocus; radius_: width / 2 }
    }
    contentItem: Item {
        AppIcon {
            anchors.centerIn: parent
            text: control.glyph
            size: control.iconSize
            color: control.iconColor
        }
    }
}
