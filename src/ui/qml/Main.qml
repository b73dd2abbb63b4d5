pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Vyx

ApplicationWindow {
    id: window
    // Shown by the placement once it has fitted the window to the screen.
    minimumWidth: 360
    minimumHeight: 480
    visible: false
    title: VyxApp.title
    color: VYXTheme.background

    Binding { target: VYXTheme; property: "windowWidth"; value: window.width }
    Binding { target: VYXTheme; property: "windowHeight"; value: window.height }

    WindowPlacement {
        id: placement
        window: window
        preferences: VyxApp.preferences
    }
    Component.onCompleted: placement.show()
    onClosing: placement.remember()

    AppShell {
        anchors.fill: parent
        router: VyxApp.router
        repository: VyxApp.repository
        appViewModel: VyxApp.appViewModel
        preferences: VyxApp.preferences
        downloadManager: VyxApp.downloadManager
        reminders: VyxApp.reminders
    }

    // The download engine asks where to save through SaveFileBridge: the
    // platform's dialog where it works with the keyboard, else the kit's.
    property SaveFileDialog openSave: null
    // Built on the first question, not at start-up.
    Loader {
        id: platformSave
        active: false
        sourceComponent: FileDialog {
            fileMode: FileDialog.SaveFile
            onAccepted: SaveFileBridge.accept(selectedFile)
            onRejected: SaveFileBridge.dismiss()
        }
    }
    Component {
        id: kitSave
        SaveFileDialog {
            id: save
            onFinished: (result) => {
                if (window.openSave === save)
                    window.openSave = null
                // A replaced question has been answered already.
                if (!save.stale) {
                    if (result)
                        SaveFileBridge.accept(result)
                    else
                        SaveFileBridge.dismiss()
                }
                save.destroy()
            }
        }
    }
    Connections {
        target: SaveFileBridge
        function onRequested(suggestedFileName, folder, confirmText) {
            if (SaveFileBridge.usesPlatformDialog) {
                platformSave.active = true
                const dialog = platformSave.item
                dialog.currentFolder = folder
                dialog.selectedFile = folder + "/" + suggestedFileName
                dialog.acceptLabel = confirmText
                dialog.open()
                return
            }
            if (window.openSave) {
                window.openSave.stale = true
                window.openSave.close()
            }
            window.openSave = kitSave.createObject(window, {
                folder: SaveFileBridge.localPath(folder),
                fileName: suggestedFileName,
                confirmText: confirmText
            })
            window.openSave.open()
        }
    }
}
