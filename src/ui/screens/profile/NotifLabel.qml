pragma ComponentBehavior: Bound
import QtQuick
import Vyx
import Vyx.Screens.Profile

// A notification channel: its label with a green check when on, a red cross when off.
Row {
    id: label
    property string text: ""
    property bool on: false
    property var textStyle: VYXTheme.bodyMedium
    spacing: 4
    AppText {
        anchors.verticalCenter: parent.verticalCenter
        text: label.text
        textStyle: label.textStyle
    }
    AppIcon {
        anchors.verticalCenter: parent.verticalCenter
        size: 20
        // check_circle / close
        text: label.on ? "\ue86c" : "\ue5cd"
        color: label.on ? VYXTheme.approved : VYXTheme.refused
    }
}
