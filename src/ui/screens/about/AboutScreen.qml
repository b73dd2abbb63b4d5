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
    required property AppShell shell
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

    // A few lines of the terms per arrow press.
    readonly property real scrollStep: 80
    // Scrolls the column by dy within its bounds; false when it cannot move.
    function scrollBy(dy) {
        const end = Math.max(0, flick.contentHeight - flick.height)
        const next = Math.max(0, Math.min(end, flick.contentY + dy))
        if (next === flick.contentY)
            return false
        flick.contentY = next
        return true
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
            objectName: "aboutColumn"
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
                    onActiveFocusChanged: if (activeFocus) flick.contentY = 0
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
                    id: termsText
                    objectName: "termsText"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: Math.min(400, column.width)
                    Layout.bottomMargin: 16
                    wrapMode: Text.Wrap
                    textStyle: VYXTheme.bodySmall
                    lineHeightMode: Text.ProportionalHeight
                    lineHeight: 1.2
                    text: vm.termsText
                    // A focus stop only when the column does not fit the window:
                    // Up and Down then scroll it, and leave it at either end.
                    activeFocusOnTab: flick.contentHeight > flick.height
                    Keys.onDownPressed: (event) => { event.accepted = screen.scrollBy(screen.scrollStep) }
                    Keys.onUpPressed: (event) => { event.accepted = screen.scrollBy(-screen.scrollStep) }
                    AppFocusRing {
                        anchors.margins: -8
                        shown: termsText.activeFocus
                    }
                }
            }
        }
    }
}
