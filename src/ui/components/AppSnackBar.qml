pragma ComponentBehavior: Bound
import QtQuick
import Vyx

// Transient message at the bottom of the window.
Rectangle {
    id: bar
    property string text: ""
    function show(message, durationMs) {
        bar.text = message
        timer.interval = durationMs
        timer.restart()
        bar.visible = true
    }
    visible: false
    z: 1000
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: 24
    width: Math.min(parent.width - 24, Math.max(280, label.implicitWidth + 48))
    height: Math.max(48, label.implicitHeight + 24)
    radius: VYXTheme.shapeMedium
    color: VYXTheme.surfaceContainerHighest
    AppText {
        id: label
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        text: bar.text
        textStyle: VYXTheme.bodyMedium
        wrapMode: Text.Wrap
    }
    Timer {
        id: timer
        onTriggered: bar.visible = false
    }
}
