pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Vyx

ApplicationWindow {
    id: window
    width: 1280
    height: 800
    minimumWidth: 360
    minimumHeight: 480
    visible: true
    title: VyxApp.title
    color: VYXTheme.background

    Binding { target: VYXTheme; property: "windowWidth"; value: window.width }
    Binding { target: VYXTheme; property: "windowHeight"; value: window.height }

    AppShell {
        anchors.fill: parent
        router: VyxApp.router
        repository: VyxApp.repository
        appViewModel: VyxApp.appViewModel
        preferences: VyxApp.preferences
        downloadManager: VyxApp.downloadManager
    }

    // The download engine asks where to save through SaveFileBridge.
    FileDialog {
        id: saveDialog
        fileMode: FileDialog.SaveFile
        onAccepted: SaveFileBridge.accept(saveDialog.selectedFile)
        onRejected: SaveFileBridge.dismiss()
    }
    Connections {
        target: SaveFileBridge
        function onRequested(suggestedFileName, folder, confirmText) {
            saveDialog.currentFolder = folder
            saveDialog.selectedFile = folder + "/" + suggestedFileName
            saveDialog.acceptLabel = confirmText
            saveDialog.open()
        }
    }
}
