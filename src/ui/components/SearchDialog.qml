pragma ComponentBehavior: Bound
import QtQuick
import Vyx

// Query field with the search history under it.
Column {
    id: dialog
    property string searchText: ""
    property var history: []
    property bool _historyCleared: false
    signal submitted(string query)
    signal historyCleared()
    spacing: 0

    function _submit() {
        dialog.submitted(field.text.trim())
    }
    function _onMic() {
        AppDialogs.showSnackBar("Голосовой ввод недоступен", VYXTheme.snackLongMs)
    }

    Component.onCompleted: {
        field.forceActiveFocus()
        field.cursorPosition = field.text.length
    }

    Row {
        width: dialog.width
        spacing: 4
        AppTextField {
            id: field
            objectName: "queryField"
            width: parent.width - mic.width - go.width - 8
            label: "Введите запрос для поиска…"
            text: dialog.searchText
            inputMethodHints: Qt.ImhNoPredictiveText
            EnterKey.type: Qt.EnterKeySearch
            onAccepted: dialog._submit()
        }
        AppIconButton {
            id: mic
            objectName: "micButton"
            anchors.verticalCenter: field.verticalCenter
            glyph: VYXTheme.icons.mic
            tooltip: "Голосовой ввод"
            onClicked: dialog._onMic()
        }
        AppIconButton {
            id: go
            objectName: "searchButton"
            anchors.verticalCenter: field.verticalCenter
            glyph: VYXTheme.icons.search
            tooltip: "Искать"
            onClicked: dialog._submit()
        }
    }

    Column {
        objectName: "historyBlock"
        width: dialog.width
        visible: !dialog._historyCleared && dialog.history.length > 0
        topPadding: 24
        spacing: 6

        Item {
            width: parent.width
            height: 32
            AppText {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: "История поисковых запросов"
                textStyle: VYXTheme.bodySmall
            }
            AppIconButton {
                objectName: "clearHistoryButton"
                anchors.right: parent.right
                width: 32
                height: 32
                glyph: VYXTheme.icons.deleteIcon
                iconSize: 20
                tooltip: "Очистить"
                onClicked: {
                    dialog.historyCleared()
                    dialog._historyCleared = true
                }
            }
        }
        Repeater {
            model: dialog.history
            delegate: AppButtonBase {
                id: entry
                required property var modelData
                width: dialog.width
                height: 40
                text: entry.modelData
                onClicked: dialog.submitted(entry.modelData)
                background: Rectangle {
                    radius: VYXTheme.shapeSmall
                    color: entry.activeFocus || entry.hovered ? VYXTheme.surfaceContainerHighest : VYXTheme.surface
                    AppFocusRing { shown: entry.activeFocus; radius_: VYXTheme.shapeSmall }
                }
                contentItem: AppText {
                    leftPadding: 12
                    text: entry.modelData
                    textStyle: VYXTheme.bodyMedium
                    elide: Text.ElideRight
                }
            }
        }
    }
}
