pragma ComponentBehavior: Bound
import QtQuick
import Vyx

// Full-width chip of an active search or filter with a close square.
Rectangle {
    id: chip
    property string label: ""
    property string value: ""
    signal cleared()
    implicitHeight: Math.max(48, texts.implicitHeight + 16)
    radius: VYXTheme.shapeMedium
    color: VYXTheme.surface

    Column {
        id: texts
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.right: closeButton.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        AppText {
            width: parent.width
            text: chip.label
            textStyle: VYXTheme.labelMedium
            opacity: 0.8
        }
        AppText {
            width: parent.width
            text: chip.value
            textStyle: VYXTheme.bodyMedium
            wrapMode: Text.Wrap
        }
    }
    AppButtonBase {
        id: closeButton
        objectName: "chipClose"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 32
        height: 32
        Accessible.name: "Убрать"
        onClicked: chip.cleared()
        background: Rectangle {
            radius: VYXTheme.shapeSmall
            color: closeButton.hovered ? Qt.lighter(VYXTheme.secondary, 1.5) : VYXTheme.secondary
            border.width: 1
            border.color: "#33FCFCFF"
            AppFocusRing { shown: closeButton.activeFocus; radius_: VYXTheme.shapeSmall }
        }
        contentItem: Item {
            AppIcon { anchors.centerIn: parent; text: VYXTheme.icons.close; size: 18 }
        }
    }
}
