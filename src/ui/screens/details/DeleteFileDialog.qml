pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vyx
import Vyx.Screens.Details

// "Удалить файл?": true for "Удалить".
AppDialog {
    id: dialog
    objectName: "deleteFileDialog"
    property string text: ""
    title: "Удалить файл?"

    AppText {
        Layout.fillWidth: true
        text: dialog.text
        textStyle: VYXTheme.bodyMedium
        wrapMode: Text.Wrap
    }
    buttons: [
        AppTextButton { objectName: "cancelButton"; text: "Отмена"; onClicked: dialog.finish(false) },
        AppTextButton { objectName: "deleteButton"; text: "Удалить"; onClicked: dialog.finish(true) }
    ]
}
