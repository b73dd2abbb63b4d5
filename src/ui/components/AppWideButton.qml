pragma ComponentBehavior: Bound
import QtQuick
import Vyx

// Full-width row button for list entries; draws its own focus border
// (the kit's ring, animated over 100 ms).
AppButtonBase {
    id: control
    objectName: "AppWideButton"
    property string label: ""
    default property alias children_: row.data
    signal longPressed()
    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(48, row.implicitHeight + 24)
    opacity: enabled ? 1 : VYXTheme.disabledOpacity
    onPressAndHold: control.longPressed()

    background: Rectangle {
        radius: VYXTheme.shapeMedium
        color: control.hovered ? Qt.lighter(VYXTheme.surface, 1.25) : VYXTheme.surface
        AppFocusRing { shown: control.activeFocus; durationMs: VYXTheme.wideButtonFocusMs }
    }
    contentItem: Item {
        Row {
            id: row
            anchors.verticalCenter: parent.verticalCenter
            x: 16
            spacing: 12
            AppText {
                visible: row.children.length <= 1
                text: control.label
                textStyle: VYXTheme.bodyMedium
            }
        }
    }
}
