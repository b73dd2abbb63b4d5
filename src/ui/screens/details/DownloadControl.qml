pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vyx
import Vyx.Screens.Details

// The download button of a voice row: download, the progress with cancel,
// or the finished file with its removal.
AppButtonBase {
    id: control
    objectName: "downloadButton"
    // "available", "inProgress" or "downloaded"
    property string state_: "available"
    property int percent: -1
    readonly property string tooltip: state_ === "inProgress" ? "Отменить"
                                    : state_ === "downloaded" ? "Удалить файл" : "Скачать"
    implicitWidth: Math.max(40, content.implicitWidth + 16)
    implicitHeight: 40
    Accessible.name: tooltip
    ToolTip.visible: hovered || visualFocus
    ToolTip.text: tooltip
    ToolTip.delay: 600

    background: Rectangle {
        radius: height / 2
        color: control.down ? VYXTheme.pressWash : (control.hovered || control.activeFocus) ? VYXTheme.hoverWashStrong : "transparent"
        AppFocusRing { shown: control.activeFocus; radius_: height / 2 }
    }
    contentItem: Item {
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 4
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.state_ === "inProgress"
                text: control.percent >= 0 ? control.percent + "%" : "…"
                textStyle: VYXTheme.labelLarge
            }
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                size: 22
                text: control.state_ === "inProgress" ? DetailsIcons.cancel
                    : control.state_ === "downloaded" ? DetailsIcons.checkCircle : DetailsIcons.download
                color: control.state_ === "downloaded" ? VYXTheme.success : VYXTheme.textOnSurface
            }
        }
    }
}
