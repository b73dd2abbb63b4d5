pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vyx
import Vyx.Screens.About

// The application's version, the update check on demand and the terms of use,
// in one scrolling column.
AppScaffold {
    id: screen
    objectName: "AboutScreen"
    required property var entry
    required property var shell
    readonly property alias viewModel: vm

    onLeaveRequested: screen.shell.leave()

    AboutViewModel {
        id: vm
        repository: screen.shell.repository
        router: screen.shell.router
        onOfferUpdate: (changelog) => Qt.callLater(screen._showUpdate, changelog)
        // The button lost focus while it was disabled; give it back.
        onStateChanged: if (!vm.checking && vm.message.length > 0) checkButton.forceActiveFocus()
    }
    Component.onCompleted: Qt.callLater(() => checkButton.forceActiveFocus())

    function _showUpdate(changelog) {
        AppDialogs.showUpdateDialog(changelog, null, function(result) {
            vm.updateDialogClosed(result === true)
            if (result !== true && checkButton.visible)
                checkButton.forceActiveFocus()
        })
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        AppTopBar {
            Layout.fillWidth: true
            title: "О приложении"
            onBackClicked: screen.shell.leave()
        }

        Flickable {
            id: flick
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: column.implicitHeight + 32
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: column
                width: flick.width
                spacing: 16

                AppLogo {
                    objectName: "aboutLogo"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 16
                    height: 64
                    Layout.preferredHeight: 64
                    Layout.preferredWidth: 64 * 16 / 9
                    premium: screen.shell.appViewModel ? screen.shell.appViewModel.isPremiumUser : false
                }
                AppText {
                    objectName: "versionText"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: vm.versionText
                    textStyle: VYXTheme.bodyLarge
                }
                AppButtonPrimary {
                    id: checkButton
                    objectName: "checkButton"
                    Layout.alignment: Qt.AlignHCenter
                    text: "Проверить обновления"
                    enabled: !vm.checking
                    onClicked: vm.checkUpdate()
                }
                AppSpinner {
                    objectName: "checkSpinner"
                    Layout.alignment: Qt.AlignHCenter
                    visible: vm.checking
                    size: 32
                }
                AppText {
                    objectName: "messageText"
                    Layout.fillWidth: true
                    visible: vm.message.length > 0
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: vm.message
                }
                AppText {
                    objectName: "updatesNote"
                    Layout.fillWidth: true
                    visible: vm.updatesNote.length > 0
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    opacity: 0.7
                    textStyle: VYXTheme.bodySmall
                    text: vm.updatesNote
                }
                AppText {
                    objectName: "termsText"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: Math.min(400, column.width)
                    Layout.bottomMargin: 16
                    wrapMode: Text.Wrap
                    textStyle: VYXTheme.bodySmall
                    lineHeightMode: Text.ProportionalHeight
                    lineHeight: 1.2
                    text: vm.termsText
                }
            }
        }
    }
}
