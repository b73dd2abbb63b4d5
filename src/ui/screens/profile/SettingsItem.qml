pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vyx
import Vyx.Screens.Profile

// One settings row: title and dimmed description on three quarters of the
// width, the control centred in the last quarter.
Item {
    id: item
    property string title: ""
    property string description: ""
    default property alias control: controlArea.data
    // The controls' own heights: childrenRect would follow their centring and loop.
    readonly property real _controlHeight: {
        let h = 0
        for (let i = 0; i < controlArea.children.length; ++i)
            h = Math.max(h, controlArea.children[i].height)
        return h
    }
    implicitHeight: Math.max(texts.implicitHeight, item._controlHeight) + 16

    ColumnLayout {
        id: texts
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width * 0.75 - 8
        spacing: 4
        AppText {
            Layout.fillWidth: true
            text: item.title
            textStyle: VYXTheme.bodyLarge
            wrapMode: Text.Wrap
        }
        AppText {
            Layout.fillWidth: true
            text: item.description
            textStyle: VYXTheme.labelMedium
            opacity: 0.6
            wrapMode: Text.Wrap
        }
    }
    Item {
        id: controlArea
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: parent.width * 0.25
    }
}
