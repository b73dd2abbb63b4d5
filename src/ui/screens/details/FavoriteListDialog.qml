pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vyx
import Vyx.Screens.Details

// "Ваши списки": the favourites list to add the film to (1, 2 or 3).
AppDialog {
    id: dialog
    title: "Ваши списки"

    Repeater {
        id: lists
        model: [{ label: "Смотрел", list: 1 }, { label: "Буду смотреть", list: 2 }, { label: "Неинтересно", list: 3 }]
        delegate: AppWideButton {
            required property var modelData
            objectName: "list" + modelData.list
            Layout.fillWidth: true
            label: modelData.label
            onClicked: dialog.finish(modelData.list)
        }
    }
    // The rows are laid out after the dialog opens: name the first as the start.
    onOpened: lists.itemAt(0).forceActiveFocus()
    buttons: [
        AppTextButton { objectName: "cancelButton"; text: "Отмена"; onClicked: dialog.finish(undefined) }
    ]
}
