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
    background: Rectangle {
        radius: VYXTheme.shapeMedium
        color: "transparent"
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? VYXTheme.primary : "#80FCFCFF"
        AppText {
            x: 12
            y: field.text.length > 0 || field.activeFocus ? 4 : (parent.height - height) / 2
            text: field.label
            textStyle: field.text.length > 0 || field.activeFocus ? VYXTheme.labelSmall : VYXTheme.bodySmall
            opacity: 0.8
            color: field.activeFocus ? VYXTheme.primary : VYXTheme.textOnSurface
        }
    }
}
