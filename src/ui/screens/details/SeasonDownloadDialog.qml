pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vyx
import Vyx.Screens.Details

// "Скачать сезон": the folder (editable) and one row per voice the season
// offers, the remembered one first; choosing a voice answers {voice, folder}.
AppDialog {
    id: dialog
    objectName: "seasonDownloadDialog"
    property string season: ""
    property var voices: []
    property string folder: ""
    title: "Скачать сезон " + dialog.season
    height: Math.min(implicitHeight, parent ? parent.height * 0.8 : implicitHeight)
    onOpened: dialog._focusRow(0)
    function _focusRow(index) {
        const row = index >= 0 && index < voiceRows.count ? voiceRows.itemAt(index) : null
        if (row)
            row.forceActiveFocus()
        return row !== null
    }

    AppText {
        Layout.fillWidth: true
        text: "Каждая серия сохранится в папку отдельным файлом. Уже скачанные и загружаемые серии пропускаются."
        textStyle: VYXTheme.bodySmall
        wrapMode: Text.Wrap
        opacity: 0.8
    }
    AppTextField {
        id: folderField
        objectName: "seasonFolder"
        Layout.fillWidth: true
        label: "Папка"
        text: dialog.folder
        Keys.onDownPressed: (event) => event.accepted = dialog._focusRow(0)
    }
    AppText {
        Layout.fillWidth: true
        text: "Озвучка"
        textStyle: VYXTheme.titleSmall
    }
    Flickable {
        id: list
        objectName: "seasonVoiceList"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredHeight: rows.implicitHeight
        Layout.minimumHeight: Math.min(rows.implicitHeight, 48)
        contentWidth: width
        contentHeight: rows.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: rows
            width: list.width
            spacing: 8
            Repeater {
                id: voiceRows
                model: dialog.voices
                delegate: AppWideButton {
                    id: voiceRow
                    required property int index
                    required property string modelData
                    objectName: "seasonVoice" + index
                    width: rows.width
                    label: modelData
                    onActiveFocusChanged: {
                        if (!activeFocus)
                            return
                        if (voiceRow.y < list.contentY)
                            list.contentY = voiceRow.y
                        else if (voiceRow.y + voiceRow.height > list.contentY + list.height)
                            list.contentY = voiceRow.y + voiceRow.height - list.height
                    }
                    onClicked: dialog.finish({ voice: modelData, folder: folderField.text })
                    Keys.onUpPressed: (event) => {
                        if (index === 0) {
                            folderField.forceActiveFocus()
                            event.accepted = true
                        } else {
                            event.accepted = dialog._focusRow(index - 1)
                        }
                    }
                    Keys.onDownPressed: (event) => event.accepted = dialog._focusRow(index + 1)
                }
            }
        }
    }
    buttons: [
        AppTextButton { objectName: "seasonCancel"; text: "Отмена"; onClicked: dialog.finish(undefined) }
    ]
}
