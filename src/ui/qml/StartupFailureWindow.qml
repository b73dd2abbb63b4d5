pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Vyx

// Start-up stopped: says why, where the data folder is, and offers what can
// be done. Keys: Tab and arrows move between the buttons, Enter presses.
Window {
    id: window
    required property StartupFailure failure

    title: "VYX"
    width: 560
    height: Math.max(260, content.implicitHeight + 48)
    minimumWidth: 360
    visible: true
    color: VYXTheme.background
    onClosing: window.failure.close()

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 24
        spacing: 12

        AppText {
            Layout.fillWidth: true
            text: "VYX не может запуститься"
            textStyle: VYXTheme.titleMedium
        }
        AppText {
            objectName: "reason"
            Layout.fillWidth: true
            text: window.failure.reason
            textStyle: VYXTheme.bodyMedium
            wrapMode: Text.Wrap
        }
        AppText {
            Layout.fillWidth: true
            text: "Папка данных: " + window.failure.dataDirectory
            textStyle: VYXTheme.bodySmall
            wrapMode: Text.WrapAnywhere
        }
        Item { Layout.fillHeight: true }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            AppTextButton {
                id: emptyButton
                objectName: "startEmpty"
                visible: window.failure.canStartEmpty
                text: "Начать с пустой базы"
                KeyNavigation.right: logButton
                onClicked: window.failure.startEmpty()
            }
            AppTextButton {
                id: logButton
                objectName: "openLog"
                text: "Открыть журнал"
                KeyNavigation.right: closeButton
                KeyNavigation.left: emptyButton.visible ? emptyButton : null
                onClicked: window.failure.openLog()
            }
            AppTextButton {
                id: closeButton
                objectName: "close"
                text: "Закрыть"
                focus: true
                KeyNavigation.left: logButton
                onClicked: window.failure.close()
            }
        }
    }
    Component.onCompleted: closeButton.forceActiveFocus()
}
