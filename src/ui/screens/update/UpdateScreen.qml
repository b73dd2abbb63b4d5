pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vyx
import Vyx.Screens.Update

// Downloads the announced update, shows its progress, offers "Заново" after a
// failure and "Установить" once the installer is verified. No top bar.
AppScaffold {
    id: screen
    objectName: "UpdateScreen"
    required property var entry
    required property AppShell shell
    readonly property alias viewModel: vm

    onLeaveRequested: screen.shell.leave()

    UpdateViewModel {
        id: vm
        url: screen.entry.params.url || ""
        sha256: screen.entry.params.sha256
        signature: screen.entry.params.signature
        version: screen.entry.params.version
        onStageChanged: Qt.callLater(screen.focusAction)
    }
    Component.onCompleted: vm.download()
    Component.onDestruction: vm.dispose()

    function focusAction() {
        if (retryButton.visible)
            retryButton.forceActiveFocus()
        else if (installButton.visible)
            installButton.forceActiveFocus()
    }

    ColumnLayout {
        id: content
        anchors.centerIn: parent
        width: Math.min(420, parent.width)
        spacing: 16

        AppText {
            objectName: "stageTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textStyle: VYXTheme.titleMedium
            text: vm.stage === UpdateViewModel.Downloading ? "Загрузка обновления…"
                : vm.stage === UpdateViewModel.Failed ? "Ошибка!"
                : vm.stage === UpdateViewModel.Ready ? "Обновление загружено!"
                : "Установка обновления…"
        }
        AppProgressBar {
            objectName: "updateProgress"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 280
            visible: vm.stage === UpdateViewModel.Downloading || vm.stage === UpdateViewModel.Installing
            indeterminate: vm.stage === UpdateViewModel.Installing || vm.progress <= 0
            value: vm.progress
        }
        AppText {
            objectName: "errorText"
            Layout.fillWidth: true
            visible: vm.stage === UpdateViewModel.Failed && vm.errorText.length > 0
            text: vm.errorText
            textStyle: VYXTheme.labelMedium
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        AppWideButton {
            id: retryButton
            objectName: "retryButton"
            Layout.fillWidth: true
            visible: vm.stage === UpdateViewModel.Failed
            label: "Заново"
            onClicked: vm.download()
        }
        AppWideButton {
            id: installButton
            objectName: "installButton"
            Layout.fillWidth: true
            visible: vm.stage === UpdateViewModel.Ready
            label: "Установить"
            onClicked: vm.install()
        }
    }
}
