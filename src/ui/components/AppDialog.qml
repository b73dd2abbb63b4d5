pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vyx

// Dialog frame of the kit: radius 8 on the page colour; in wide mode at
// most 400 wide, 40 from the sides and 24 from top and bottom, otherwise
// the full width less 12 a side. Title, content, then the buttons at the right.
Popup {
    id: dialog
    property string title: ""
    default property alias content: contentColumn.data
    property alias buttons: buttonRow.data
    // Set when the dialog closed through one of its own buttons.
    property bool answered: false
    property bool dismissable: true
    // The outcome handed to `finished` (undefined when dismissed).
    property var result: undefined
    signal finished(var result)

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: dismissable ? (Popup.CloseOnPressOutside | Popup.CloseOnEscape) : Popup.NoAutoClose
    anchors.centerIn: parent
    readonly property real insetH: VYXTheme.dialogInsetH
    width: VYXTheme.isWideMode ? Math.min(VYXTheme.dialogMaxWidth, parent.width - 2 * insetH)
                               : parent.width - 2 * insetH
    height: Math.min(implicitHeight, parent.height - 2 * VYXTheme.dialogInsetV)
    padding: 24
    Overlay.modal: Rectangle { color: "#99000000" }
    enter: null
    exit: null

    function finish(value) {
        dialog.answered = true
        dialog.result = value
        dialog.close()
    }
    // Where focus goes back to when the dialog closes.
    property Item _returnFocus: null
    onAboutToShow: {
        dialog._returnFocus = SpatialFocus.focusedItemOf(dialog.parent)
        trap.dialogLevel = AppDialogs.levelOpened()
    }
    onClosed: {
        if (trap.dialogLevel > 0)
            AppDialogs.levelClosed()
        trap.dialogLevel = 0
        SpatialFocus.restoreFocus(dialog._returnFocus)
        dialog.finished(dialog.answered ? dialog.result : undefined)
    }
    onOpened: SpatialFocus.focusFirst(trap)

    background: Rectangle {
        radius: VYXTheme.shapeMedium
        color: VYXTheme.background
        border.width: 1
        border.color: "#14FCFCFF"
    }

    contentItem: AppFocusTrap {
        id: trap
        implicitWidth: layout.implicitWidth
        implicitHeight: layout.implicitHeight
        focus: true
        onBackRequested: if (dialog.dismissable) dialog.close()

        ColumnLayout {
            id: layout
            anchors.fill: parent
            spacing: 16
            AppText {
                Layout.fillWidth: true
                visible: dialog.title.length > 0
                text: dialog.title
                textStyle: VYXTheme.titleMedium
                wrapMode: Text.Wrap
            }
            ColumnLayout {
                id: contentColumn
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 8
            }
            Row {
                id: buttonRow
                Layout.alignment: Qt.AlignRight
                spacing: 8
                visible: children.length > 0
            }
        }
    }
}
