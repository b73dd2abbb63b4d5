pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vyx

AppDialog {
    id: dialog
    property string message: ""
    title: "Внимание!"

    AppText {
        Layout.fillWidth: true
        text: dialog.message
        textStyle: VYXTheme.bodyMedium
        wrapMode: Text.Wrap
    }
    buttons: [
        AppTextButton { text: "Понятно"; onClicked: dialog.finish(true) }
    ]
}
