pragma ComponentBehavior: Bound
import QtQuick
import Vyx

// Filled button in the secondary colours showing any content.
AppButtonBase {
    id: control
    default property alias content: holder.data
    implicitWidth: holder.childrenRect.width + 32
    implicitHeight: Math.max(40, holder.childrenRect.height + 16)
    opacity: enabled ? 1 : VYXTheme.disabledOpacity

    background: Rectangle {
        radius: VYXTheme.shapeMedium
        color: control.hovered ? Qt.lighter(VYXTheme.secondary, 1.3) : VYXTheme.secondary
        AppFocusRing { shown: control.activeFocus }
    }
    contentItem: Item {
        Item {
            id: holder
            anchors.centerIn: parent
            width: childrenRect.width
            height: childrenRect.height
        }
    }
}
