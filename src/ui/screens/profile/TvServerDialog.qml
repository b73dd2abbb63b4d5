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

    ListView {
        id: list
        objectName: "serverList"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredHeight: contentHeight
        Layout.minimumHeight: Math.min(contentHeight, 48)
        clip: true
        spacing: 8
        model: dialog.names
        keyNavigationEnabled: false
        boundsBehavior: Flickable.StopAtBounds
        delegate: AppWideButton {
            required property int index
            required property string modelData
            width: list.width
            label: modelData
            onActiveFocusChanged: if (activeFocus) list.positionViewAtIndex(index, ListView.Contain)
            onClicked: dialog.finish(index)
        }
    }
    buttons: [
        AppTextButton { objectName: "serverCancel"; text: "Отмена"; onClicked: dialog.finish(undefined) }
    ]
}
