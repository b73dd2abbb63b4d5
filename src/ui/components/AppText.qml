pragma ComponentBehavior: Bound
import QtQuick
import Vyx

// Text in one of the theme's styles (VYXTheme.bodyMedium, ...). Plain text:
// titles and messages come from the service and are never markup, and
// skipping the rich-text check keeps recycled tiles cheap.
Text {
    textFormat: Text.PlainText
    property var textStyle: VYXTheme.bodyMedium
    font: textStyle.font
    lineHeight: textStyle.lineHeight
    lineHeightMode: Text.FixedHeight
    color: VYXTheme.textOnSurface
    verticalAlignment: Text.AlignVCenter
}
