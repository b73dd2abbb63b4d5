pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vyx

// Offers a newer build; true for "Установить", false for "Отмена" and
// "Пропустить" (which also runs the skip action), undefined otherwise.
AppDialog {
    id: dialog
    property string changelog: ""
    property bool canSkip: false
    signal skipped()
    title: "Доступно обновление!"

    AppText {
        Layout.fillWidth: true
        visible: dialog.changelog.length > 0
        text: dialog.changelog
        textStyle: VYXTheme.bodyMedium
        wrapMode: Text.Wrap
    }
    buttons: [
        AppTextButton { text: "Отмена"; onClicked: dialog.finish(false) },
        AppTextButton {
            text: "Пропустить"
            visible: dialog.canSkip
            onClicked: { dialog.finish(false); dialog.skipped() }
        },
        AppTextButton { text: "Установить"; onClicked: dialog.finish(true) }
    ]
}
