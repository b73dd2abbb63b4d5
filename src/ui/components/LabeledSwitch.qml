pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vyx

// A label in a box 256 wide followed by a switch.
Row {
    id: row
    property string label: ""
    property bool value: false
    property var textStyle: VYXTheme.bodyMedium
    signal changed(bool value)
    spacing: 8

    AppText {
        width: 256
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        textStyle: row.textStyle
        wrapMode: Text.Wrap
    }
    T.Switch {
        id: control
        objectName: "switch"
        anchors.verticalCenter: parent.verticalCenter
        checked: row.value
        activeFocusOnTab: true
        focusPolicy: Qt.StrongFocus
        implicitWidth: 52
        implicitHeight: 32
        Accessible.name: row.label
        onToggled: row.changed(control.checked)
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
            border.width: control.checked ? 0 : 2
            border.color: "#80FCFCFF"
            AppFocusRing { shown: control.activeFocus; radius_: 16 }
            Rectangle {
                width: control.checked ? 24 : 16
                height: width
                radius: width / 2
                anchors.verticalCenter: parent.verticalCenter
                x: control.checked ? parent.width - width - 4 : 8
                color: control.checked ? VYXTheme.textOnPrimary : "#B3FCFCFF"
            }
        }
    }
}
