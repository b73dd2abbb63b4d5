pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vyx

// The programme reminder over whatever screen is shown. Its keys arrive
// through TvReminders (VyxApp filters them before any screen), so the
// marked button is the reminders' noticeFocus, not the window's focus.
Rectangle {
    id: notice
    property TvReminders reminders: null
    objectName: "reminderNotice"
    visible: notice.reminders !== null && notice.reminders.noticeVisible
    z: 1000
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    anchors.margins: VYXTheme.pageMarginH
    // Above the snack bars' line.
    anchors.bottomMargin: 96
    width: Math.min(380, parent.width - 2 * VYXTheme.pageMarginH)
    height: content.implicitHeight + 32
    radius: VYXTheme.shapeMedium
    color: VYXTheme.surfaceContainerHighest
    border.width: 1
    border.color: VYXTheme.divider

    // Clicks stay on the notice.
    MouseArea { anchors.fill: parent }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8
        RowLayout {
            spacing: 8
            AppIcon { text: "\ue7f7"; size: 20 }
            AppText {
                Layout.fillWidth: true
                text: "Скоро начнётся"
                textStyle: VYXTheme.bodySmall
                opacity: 0.8
            }
        }
        AppText {
            objectName: "reminderTitle"
            Layout.fillWidth: true
            text: notice.reminders ? notice.reminders.noticeTitle : ""
            textStyle: VYXTheme.titleMedium
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        AppText {
            Layout.fillWidth: true
            text: notice.reminders ? notice.reminders.noticeText : ""
            textStyle: VYXTheme.bodyMedium
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            Repeater {
                model: ["Переключить", "Закрыть"]
                delegate: Rectangle {
                    id: button
                    required property int index
                    required property string modelData
                    readonly property bool marked: notice.reminders !== null && notice.reminders.noticeFocus === index
                    objectName: index === 0 ? "reminderSwitch" : "reminderClose"
                    implicitWidth: label.implicitWidth + 32
                    implicitHeight: 40
                    radius: height / 2
                    color: index === 0 ? VYXTheme.primary : "transparent"
                    border.width: marked ? 2 : 1
                    border.color: marked ? VYXTheme.focusRing : VYXTheme.divider
                    AppText {
                        id: label
                        anchors.centerIn: parent
                        text: button.modelData
                        textStyle: VYXTheme.bodyMedium
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            if (button.index === 0)
                                notice.reminders.accept()
                            else
                                notice.reminders.dismiss()
                        }
                    }
                }
            }
        }
    }
}
