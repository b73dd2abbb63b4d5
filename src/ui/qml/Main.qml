import QtQuick
import QtQuick.Controls
import Vyx

ApplicationWindow {
    id: window
    width: 1280
    height: 800
    visible: true
    title: VyxApp.title
    color: "#0F1115"

    Label {
        anchors.centerIn: parent
        text: "VYX " + VyxApp.version
        color: "#FFFFFF"
        font.pixelSize: 28
    }
}
