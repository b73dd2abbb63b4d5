pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vyx
import Vyx.Browser
import Vyx.Screens.Player

// One film's watch page in the embedded browser. PlayerController holds the
// behaviour (keys, messages, full screen, watched marks, download offers);
// this file lays out the bar and the browser and wires them to it.
AppFocusTrap {
    id: screen
    objectName: "PlayerScreen"
    required property var entry
    required property AppShell shell
    readonly property alias controller: controller
    readonly property alias webView: webView
    readonly property string fullscreenGlyph: "\ue5d0"

    focus: true
    onBackRequested: controller.handleEscape()

    PlayerController {
        id: controller
        url: screen.entry && screen.entry.params && screen.entry.params.url ? screen.entry.params.url : ""
        window: screen.Window.window
        repository: screen.shell ? screen.shell.repository : null
        appViewModel: screen.shell ? screen.shell.appViewModel : null
        downloadManager: screen.shell && screen.shell.downloadManager ? screen.shell.downloadManager : null
        onLeaveRequested: if (screen.shell) screen.shell.leave()
        onSnackRequested: (text, durationMs) => AppDialogs.showSnackBar(text, durationMs)
    }

    // After the first frame: the window's own full-screen state wins.
    Component.onCompleted: Qt.callLater(function() {
        controller.syncFullscreenFlag()
        if (!screen.activeFocus)
            screen.forceActiveFocus()
    })

    Rectangle {
        anchors.fill: parent
        color: VYXTheme.videoBackground
    }

    Rectangle {
        id: topBar
        objectName: "playerTopBar"
        visible: !controller.osFullscreen
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: visible ? 56 : 0
        color: VYXTheme.scrimStrong
        z: 1

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: VYXTheme.pageMarginH / 2
            anchors.rightMargin: VYXTheme.pageMarginH / 2
            spacing: 8

            AppIconButton {
                objectName: "backButton"
                glyph: VYXTheme.icons.arrowBack
                tooltip: "Назад"
                iconColor: VYXTheme.textOnVideo
                onClicked: controller.leave()
            }
            AppText {
                objectName: "playerTitle"
                Layout.fillWidth: true
                text: controller.title
                color: VYXTheme.textOnVideo
                textStyle: VYXTheme.textStyle(16, Font.Medium, 20)
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            AppIconButton {
                objectName: "fullscreenButton"
                glyph: screen.fullscreenGlyph
                tooltip: "На весь экран (F)"
                iconColor: VYXTheme.textOnVideo
                onClicked: controller.enterFullscreen()
            }
        }
    }

    DesktopWebView {
        id: webView
        objectName: "playerWebView"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.top: topBar.visible ? topBar.bottom : parent.top
        url: controller.url
        blockedDomains: screen.shell && screen.shell.appViewModel ? screen.shell.appViewModel.videoBlockedDomains : []
        blockedUrls: screen.shell && screen.shell.appViewModel ? screen.shell.appViewModel.videoBlockedUrls : []
        fullscreenBridge: true
        onHtmlFullscreenChanged: (value) => controller.htmlFullscreenChanged(value)
        onControllerReady: (handle) => controller.setHandle(handle)
        onDownloadOffer: (offer) => controller.handleDownloadOffer(offer)
    }

    // "Продолжаем с 12:34 — «Начать сначала»": a few seconds, then it goes;
    // Enter or 0 meanwhile starts over (the controller takes the keys).
    Rectangle {
        id: resumeBox
        objectName: "resumeMessage"
        visible: controller.resumeMessage.length > 0
        z: 2
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 24
        width: Math.min(parent.width - 48, resumeText.implicitWidth + 32)
        height: resumeText.implicitHeight + 24
        radius: VYXTheme.shapeMedium
        color: "#E619222D"
        border.width: 2
        border.color: VYXTheme.textOnSurface
        AppText {
            id: resumeText
            objectName: "resumeText"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, resumeBox.parent.width - 80)
            text: controller.resumeMessage
            textStyle: VYXTheme.bodyMedium
            wrapMode: Text.Wrap
        }
        TapHandler { onTapped: controller.startOver() }
        Timer {
            running: resumeBox.visible
            interval: 8000
            onTriggered: controller.dismissResumeMessage()
        }
    }

    // The next episode: Enter or the end of the countdown plays it, Back cancels.
    Rectangle {
        id: nextBox
        objectName: "nextOffer"
        visible: controller.nextOfferActive
        z: 2
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        width: Math.min(parent.width - 48, 360)
        height: nextColumn.implicitHeight + 32
        radius: VYXTheme.shapeMedium
        color: "#F019222D"
        Column {
            id: nextColumn
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12
            AppText {
                objectName: "nextOfferText"
                width: parent.width
                text: controller.nextOfferText
                textStyle: VYXTheme.titleMedium
                wrapMode: Text.Wrap
            }
            Row {
                spacing: 12
                AppButtonPrimary {
                    objectName: "nextWatch"
                    text: "Смотреть"
                    onClicked: controller.playNextOffer()
                }
                AppButtonSecondary {
                    objectName: "nextCancel"
                    text: "Отмена"
                    onClicked: controller.cancelNextOffer()
                }
            }
        }
    }
}
