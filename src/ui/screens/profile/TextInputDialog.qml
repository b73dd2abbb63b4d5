pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Vyx
import Vyx.Screens.Profile

// Asks for one text: "Отмена" answers nothing, the confirming button the
// trimmed text. The single-line field also confirms with Enter; the
// several-line one takes Enter as a line break and Tab to leave it.
AppDialog {
    id: dialog
    property string label: ""
    property string confirmText: "Готово"
    property bool multiline: false
    readonly property string value: dialog.multiline ? area.text : field.text

    AppTextField {
        id: field
        objectName: "dialogField"
        Layout.fillWidth: true
        visible: !dialog.multiline
        activeFocusOnTab: !dialog.multiline
        label: dialog.label
        onAccepted: dialog.finish(field.text.trim())
    }
    T.TextArea {
        id: area
        objectName: "dialogArea"
        Layout.fillWidth: true
        visible: dialog.multiline
        activeFocusOnTab: dialog.multiline
        implicitHeight: 3 * VYXTheme.bodyMedium.lineHeight + topPadding + bottomPadding
        topPadding: 20
        bottomPadding: 8
        leftPadding: 12
        rightPadding: 12
        wrapMode: TextEdit.Wrap
        color: VYXTheme.textOnSurface
        selectionColor: VYXTheme.primary
        font: VYXTheme.bodyMedium.font
        Accessible.name: dialog.label
        Keys.onTabPressed: (event) => { okButton.forceActiveFocus(); event.accepted = true }
        background: Rectangle {
            radius: VYXTheme.shapeMedium
            color: "transparent"
            border.width: area.activeFocus ? 2 : 1
            border.color: area.activeFocus ? VYXTheme.primary : VYXTheme.divider
            AppText {
                x: 12
                y: 4
                text: dialog.label
                textStyle: VYXTheme.labelSmall
                opacity: 0.8
                color: area.activeFocus ? VYXTheme.primary : VYXTheme.textOnSurface
            }
        }
    }
    buttons: [
        AppTextButton { objectName: "dialogCancel"; text: "Отмена"; onClicked: dialog.finish(undefined) },
        AppTextButton { id: okButton; objectName: "dialogOk"; text: dialog.confirmText; onClicked: dialog.finish(dialog.value.trim()) }
    ]
}
