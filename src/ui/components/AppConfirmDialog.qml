pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vyx

// Asks to confirm a step that cannot be undone: "Отмена" first (false),
// then the confirming button (true); closing it otherwise answers nothing.
AppDialog {
    id: dialog
    property string message: ""
    property string confirmText: ""

    AppText {
        Layout.fillWidth: true
        text: dialog.message
        textStyle: VYXTheme.bodyMedium
        wrapMode: Text.Wrap
    }
    buttons: [
        AppTextButton { objectName: "confirmCancel"; text: "Отмена"; onClicked: dialog.finish(false) },
        AppTextButton { objectName: "confirmOk"; text: dialog.confirmText; onClicked: dialog.finish(true) }
    ]
}
