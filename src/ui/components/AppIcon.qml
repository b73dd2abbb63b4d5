pragma ComponentBehavior: Bound
import QtQuick
import Vyx

// A Material Design icon (a code point of VYXTheme.icons).
Text {
    property int size: 24
    font.family: VYXTheme.iconFamily
    font.pixelSize: size
    color: VYXTheme.textOnSurface
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    width: size
    height: size
    Accessible.ignored: true
}
