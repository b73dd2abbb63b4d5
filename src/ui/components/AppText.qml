pragma ComponentBehavior: Bound
import QtQuick
import Vyx

// Text in one of the theme's styles (VYXTheme.bodyMedium, ...).
Text {
    property var textStyle: VYXTheme.bodyMedium
    font: textStyle.font
    lineHeight: textStyle.lineHeight
    lineHeightMode: Text.FixedHeight
    color: VYXTheme.textOnSurface
    verticalAlignment: Text.AlignVCenter
}
