pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vyx
import Vyx.Screens.Profile

// Picks the TV streaming server: one row per server, "Отмена" closes
// without a choice. At most 70 % of the window's height; the list scrolls.
AppDialog {
    id: dialog
    property var names: []
    title: "Выберите ТВ-сервер"
    height: Math.min(implicitHeight, parent ? parent.height * 0.7 : implicitHeight)
    // The rows may not be laid out yet when the frame picks its first stop.
    onOpened: dialog._focusRow(0)
    function _focusRow(index) {
        const row = index >= 0 && index < serverRows.count ? serverRows.itemAt(index) : null
        if (row)
            row.forceActiveFocus()
        return row !== null
    }

    // Every row exists from the start (server lists are short), so the arrows
    // reach the last one even before the list has been scrolled.
    Flickable {
        id: list
        objectName: "serverList"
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
                id: serverRows
                model: dialog.names
                delegate: AppWideButton {
                    id: serverRow
                    required property int index
                    required property string modelData
                    width: rows.width
                    label: modelData
                    onActiveFocusChanged: {
                        if (!activeFocus)
                            return
                        if (serverRow.y < list.contentY)
                            list.contentY = serverRow.y
                        else if (serverRow.y + serverRow.height > list.contentY + list.height)
                            list.contentY = serverRow.y + serverRow.height - list.height
                    }
                    onClicked: dialog.finish(index)
                    // Row to row by index: right after opening the rows may not
                    // have their places yet. Past either end the frame moves on.
                    Keys.onUpPressed: (event) => event.accepted = dialog._focusRow(index - 1)
                    Keys.onDownPressed: (event) => event.accepted = dialog._focusRow(index + 1)
                }
            }
        }
    }
    buttons: [
        AppTextButton { objectName: "serverCancel"; text: "Отмена"; onClicked: dialog.finish(undefined) }
    ]
}
