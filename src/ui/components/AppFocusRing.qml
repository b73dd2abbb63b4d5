pragma ComponentBehavior: Bound
import QtQuick
import Vyx

// The toolkit-style focus highlight of standard buttons.
Rectangle {
    property bool shown: false
    property int radius_: VYXTheme.shapeMedium
    anchors.fill: parent
    anchors.margins: -3
    radius: radius_ + 3
    color: "transparent"
    border.width: 2
    border.color: VYXTheme.textOnSurface
    visible: shown
}
