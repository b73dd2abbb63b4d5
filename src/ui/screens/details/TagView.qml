pragma ComponentBehavior: Bound
import QtQuick
import Vyx
import Vyx.Screens.Details

// A film's mark such as "Завершен" or its age limit.
Rectangle {
    id: tag
    property string text: ""
    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 8
    radius: VYXTheme.shapeSmall
    color: "transparent"
    border.width: 2
    border.color: VYXTheme.textOnSurface
    opacity: 0.5
    AppText {
        id: label
        anchors.centerIn: parent
        text: tag.text
        textStyle: VYXTheme.labelLarge
    }
}
