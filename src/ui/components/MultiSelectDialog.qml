pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vyx

// Tick boxes over a list of names. "Очистить" answers all false, "Ок" the
// current flags; a tap outside answers nothing.
AppDialog {
    id: dialog
    property var items: []
    property var flags: []
    property bool wide: true
    property var _checked: flags.slice()
    height: Math.min(implicitHeight, parent.height * 0.8)

    ListView {
        id: list
        objectName: "multiSelectList"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredHeight: Math.min(contentHeight, 480)
        clip: true
        model: dialog.items.length
        keyNavigationEnabled: false
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: 400
        ScrollBar.vertical: ScrollBar {}
        delegate: AppButtonBase {
            id: rowItem
            required property int index
            objectName: "choice" + index
            width: list.width
            height: 44
            text: dialog.items[index]
            readonly property bool ticked: dialog._checked[index] === true
            onActiveFocusChanged: if (activeFocus) list.positionViewAtIndex(index, ListView.Contain)
            onClicked: {
                const next = dialog._checked.slice()
                next[index] = !next[index]
                dialog._checked = next
            }
            background: Rectangle {
                radius: VYXTheme.shapeSmall
                color: rowItem.hovered ? "#1AFCFCFF" : "transparent"
                AppFocusRing { shown: rowItem.activeFocus; radius_: VYXTheme.shapeSmall }
            }
            contentItem: Row {
                leftPadding: 8
                spacing: 12
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20; height: 20
                    radius: VYXTheme.shapeSmall
                    color: rowItem.ticked ? VYXTheme.primary : "transparent"
                    border.width: 2
                    border.color: rowItem.ticked ? VYXTheme.primary : VYXTheme.textOnSurface
                    AppIcon {
                        anchors.centerIn: parent
                        visible: rowItem.ticked
                        text: VYXTheme.icons.check
                        size: 14
                        color: VYXTheme.textOnPrimary
                    }
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: rowItem.text
                    textStyle: VYXTheme.bodyMedium
                }
            }
        }
    }
    buttons: [
        AppTextButton {
            objectName: "clearButton"
            text: "Очистить"
            onClicked: dialog.finish(dialog.items.map(() => false))
        },
        AppTextButton {
            objectName: "okButton"
            text: "Ок"
            onClicked: dialog.finish(dialog._checked.slice())
        }
    ]
}
