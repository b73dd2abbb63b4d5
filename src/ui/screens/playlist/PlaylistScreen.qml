pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vyx
import Vyx.Screens.Playlist

// "Плейлист": the stored watch links; OK plays one, a long press (Menu or
// "I" on a remote) opens its film.
AppScaffold {
    id: screen
    objectName: "PlaylistScreen"
    required property var entry
    required property AppShell shell
    readonly property alias viewModel: vm
    property int _focusedIndex: -1
    // Whether the row's own delete button held the focus, so that after a
    // removal the next row's button takes it and deleting on goes quickly.
    property bool _onRemove: false

    onLeaveRequested: screen.shell.leave()

    PlaylistViewModel {
        id: vm
        repository: screen.shell.repository
        onItemsChanged: Qt.callLater(screen._refocus)
    }
    Component.onCompleted: vm.start()

    function _refocus() {
        const focused = screen.Window.activeFocusItem
        // A rebuilt list hands the focus to its current delegate, which is no stop.
        const lost = !focused || !focused.visible || !focused.activeFocusOnTab
            || focused === screen.provisionalFocus
        if (!lost)
            return
        if (list.count === 0) {
            screen._focusedIndex = -1
            clearButton.forceActiveFocus()
            return
        }
        const index = Math.max(0, Math.min(screen._focusedIndex, list.count - 1))
        list.positionViewAtIndex(index, ListView.Contain)
        const line = list.itemAtIndex(index)
        if (line)
            line.focusRow(screen._onRemove)
    }
    function _confirm(props, onYes, focusAfter) {
        const dialog = confirmComponent.createObject(screen, props)
        dialog.finished.connect(function(yes) {
            dialog.destroy()
            if (yes === true)
                onYes()
            if (focusAfter)
                focusAfter()
        })
        dialog.open()
    }
    function _remove(id, index) {
        screen._confirm({ title: "Удалить фильм", message: "Удалить этот элемент из плейлиста?", confirmText: "Удалить" },
                        () => vm.remove(id),
                        () => { screen._focusedIndex = index; screen._refocus() })
    }
    function _clear() {
        screen._confirm({ title: "Очистить плейлист",
                          message: "Вы действительно хотите безвозвратно очистить весь плейлист?",
                          confirmText: "Очистить" },
                        () => vm.clear(), () => clearButton.forceActiveFocus())
    }
    Component { id: confirmComponent; AppConfirmDialog {} }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        AppTopBar {
            Layout.fillWidth: true
            title: "Плейлист"
            onBackClicked: screen.shell.leave()
            AppIconButton {
                id: clearButton
                objectName: "clearButton"
                glyph: VYXTheme.icons.deleteIcon
                tooltip: "Очистить плейлист"
                onClicked: screen._clear()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: list
                objectName: "playlistList"
                anchors.fill: parent
                clip: true
                spacing: 8
                keyNavigationEnabled: false
                boundsBehavior: Flickable.StopAtBounds
                model: vm.items
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                delegate: RowLayout {
                    id: line
                    required property int index
                    required property var modelData
                    width: list.width
                    spacing: 8
                    function focusRow(onRemove) { (onRemove ? removeButton : row).forceActiveFocus() }
                    PlaylistRow {
                        id: row
                        objectName: "playlistRow"
                        Layout.fillWidth: true
                        title: line.modelData.title
                        detail: line.modelData.detail
                        posterUrl: line.modelData.poster
                        rating: line.modelData.rating
                        watched: line.modelData.watched
                        onActiveFocusChanged: if (activeFocus) { screen._focusedIndex = line.index; screen._onRemove = false; list.positionViewAtIndex(line.index, ListView.Contain) }
                        onClicked: vm.play(line.index, screen.shell.router)
                        onOpenFilm: vm.openFilm(line.index, screen.shell.router)
                    }
                    AppIconButton {
                        id: removeButton
                        objectName: "removeButton"
                        glyph: VYXTheme.icons.deleteIcon
                        tooltip: "Удалить"
                        onActiveFocusChanged: if (activeFocus) { screen._focusedIndex = line.index; screen._onRemove = true }
                        onClicked: screen._remove(line.modelData.id, line.index)
                    }
                }
            }
            AppText {
                objectName: "emptyText"
                anchors.centerIn: parent
                visible: list.count === 0
                text: "Плейлист пуст"
                textStyle: VYXTheme.bodyLarge
            }
        }
    }
}
