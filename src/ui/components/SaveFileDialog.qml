pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vyx

// Where to save a file: the name (first, with focus) and the folder, both
// editable. Enter in a field confirms. An existing file is replaced only
// after a second confirmation; SaveFileBridge checks every answer.
AppDialog {
    id: dialog
    objectName: "saveFileDialog"
    property string folder: ""
    property string fileName: ""
    property string confirmText: "Сохранить"
    property string problem: ""
    property bool replaceConfirmed: false
    // Set when a newer question replaces this one; its answer is then unwanted.
    property bool stale: false
    title: "Сохранить файл"

    function confirm() {
        const problem = SaveFileBridge.problemWith(folderField.text, nameField.text)
        if (problem.length > 0) {
            dialog.problem = problem
            return
        }
        if (!dialog.replaceConfirmed && SaveFileBridge.exists(folderField.text, nameField.text)) {
            dialog.problem = "Файл с таким именем уже есть. Нажмите «" + dialog.confirmText
                             + "» ещё раз, чтобы заменить его."
            dialog.replaceConfirmed = true
            return
        }
        dialog.finish(SaveFileBridge.fileUrl(folderField.text, nameField.text))
    }

    AppTextField {
        id: nameField
        objectName: "saveFileName"
        Layout.fillWidth: true
        label: "Имя файла"
        text: dialog.fileName
        onTextEdited: { dialog.problem = ""; dialog.replaceConfirmed = false }
        onAccepted: dialog.confirm()
    }
    AppTextField {
        id: folderField
        objectName: "saveFileFolder"
        Layout.fillWidth: true
        label: "Папка"
        text: dialog.folder
        onTextEdited: { dialog.problem = ""; dialog.replaceConfirmed = false }
        onAccepted: dialog.confirm()
    }
    AppText {
        objectName: "saveFileProblem"
        Layout.fillWidth: true
        visible: dialog.problem.length > 0
        text: dialog.problem
        textStyle: VYXTheme.bodySmall
        color: VYXTheme.error
        wrapMode: Text.Wrap
    }
    buttons: [
        AppTextButton { objectName: "saveFileCancel"; text: "Отмена"; onClicked: dialog.finish(undefined) },
        AppTextButton { objectName: "saveFileOk"; text: dialog.confirmText; onClicked: dialog.confirm() }
    ]
}
