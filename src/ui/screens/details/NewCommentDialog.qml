pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vyx
import Vyx.Screens.Details

// "Новый комментарий": a few lines of text; the result is the text as typed.
AppDialog {
    id: dialog
    objectName: "commentDialog"
    title: "Новый комментарий"

    ScrollView {
        Layout.fillWidth: true
        Layout.preferredHeight: 4 * VYXTheme.bodyMedium.lineHeight + 40
        TextArea {
            id: area
            objectName: "commentField"
            placeholderText: "Комментарий"
            wrapMode: TextEdit.Wrap
            color: VYXTheme.textOnSurface
            placeholderTextColor: VYXTheme.placeholderText
            font: VYXTheme.bodyMedium.font
            activeFocusOnTab: true
            Accessible.name: "Комментарий"
            background: Rectangle {
                radius: VYXTheme.shapeMedium
                color: "transparent"
                border.width: area.activeFocus ? 2 : 1
                border.color: area.activeFocus ? VYXTheme.primary : VYXTheme.divider
            }
            // Down from the last line (or Tab) leaves the text for the buttons.
            Keys.onPressed: (event) => {
                if ((event.key === Qt.Key_Down && area.cursorPosition === area.length) || event.key === Qt.Key_Tab) {
                    event.accepted = true
                    cancel.forceActiveFocus()
                }
            }
        }
    }
    onOpened: area.forceActiveFocus()
    buttons: [
        AppTextButton { id: cancel; objectName: "cancelButton"; text: "Отмена"; onClicked: dialog.finish(undefined) },
        AppTextButton { objectName: "sendButton"; text: "Оставить отзыв"; onClicked: dialog.finish(area.text) }
    ]
}
