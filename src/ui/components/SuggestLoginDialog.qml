pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vyx

// Asks the user to sign in; true for "Войти", false for "Отмена",
// undefined when dismissed.
AppDialog {
    id: dialog
    property string feature: "подписки"
    title: "Ошибка"

    AppText {
        Layout.fillWidth: true
        text: "Чтобы использовать " + dialog.feature + ", необходимо войти в свой аккаунт"
        textStyle: VYXTheme.bodyMedium
        wrapMode: Text.Wrap
    }
    buttons: [
        AppTextButton { text: "Отмена"; onClicked: dialog.finish(false) },
        AppTextButton { text: "Войти"; onClicked: dialog.finish(true) }
    ]
}
