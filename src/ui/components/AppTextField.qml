pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Vyx

// Outlined text field with a floating label.
T.TextField {
    id: field
    property string label: ""
    activeFocusOnTab: true
    implicitWidth: 200
    implicitHeight: 52
    leftPadding: 12
    rightPadding: 12
    topPadding: 18
    bottomPadding: 6
    color: VYXTheme.textOnSurface
    selectionColor: VYXTheme.primary
    selectedTextColor: VYXTheme.textOnPrimary
    placeholderTextColor: "#99FCFCFF"
    font: VYXTheme.bodyMedium.font
    verticalAlignment: TextInput.AlignVCenter
    Accessible.name: label

    // Enter and Space belong to the text; arrows up/down are free for the focus model.
    // Opaque, so that nothing behind shows through the text.
    background: Rectangle {
        radius: VYXTheme.shapeMedium
        color: VYXTheme.surface
        border.width: 1
        border.color: "#80FCFCFF"
        AppFocusRing { shown: field.activeFocus }
        AppText {
            readonly property bool floated: field.text.length > 0 || field.activeFocus
            x: field.leftPadding
            y: floated ? 4 : (parent.height - height) / 2
            // Narrow fields (the year boxes) shrink the label instead of letting it cross the border.
            width: parent.width - field.leftPadding - field.rightPadding
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: VYXTheme.labelSmall.font.pixelSize
            elide: Text.ElideRight
            text: field.label
            textStyle: floated ? VYXTheme.labelSmall : VYXTheme.bodySmall
            opacity: 0.8
            color: field.activeFocus ? VYXTheme.primary : VYXTheme.textOnSurface
        }
    }
}
