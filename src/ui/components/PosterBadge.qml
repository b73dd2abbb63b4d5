pragma ComponentBehavior: Bound
import QtQuick
import Vyx

// A 38 high badge on a poster: a circle for short texts, a pill otherwise.
Rectangle {
    property alias text: label.text
    property bool circle: false
    height: 38
    width: circle ? 38 : Math.max(38, label.implicitWidth + 24)
    radius: 19
    color: VYXTheme.surface
    border.width: 1
    border.color: VYXTheme.textOnSurface
    AppText {
        id: label
        anchors.centerIn: parent
        textStyle: VYXTheme.labelMedium
    }
}
