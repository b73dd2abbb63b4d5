pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vyx
import Vyx.Screens.History

// "История": the films watched, newest first.
AppScaffold {
    id: screen
    objectName: "HistoryScreen"
    required property var entry
    required property AppShell shell
    readonly property alias viewModel: vm
    property int _focusedIndex: -1

    onLeaveRequested: screen.shell.leave()

    HistoryViewModel {
        id: vm
        repository: screen.shell.repository
        onItemsChanged: Qt.callLater(screen._refocus)
    }
    // After the first frame, as the feed's first list may take a moment.
    Component.onCompleted: Qt.callLater(() => {
        vm.bind()
        playlistButton.forceActiveFocus()
    })

    function _refocus() {
        const focused = screen.Window.activeFocusItem
        const lost = !focused || focused === screen || focused === grid || focused === grid.contentItem
            || focused === screen.provisionalFocus
        if (screen._focusedIndex < 0 || !lost)
            return
        if (grid.count === 0) {
            screen._focusedIndex = -1
            playlistButton.forceActiveFocus()
            return
        }
        const index = Math.min(screen._focusedIndex, grid.count - 1)
        grid.reveal(index)
        const tile = grid.itemAtIndex(index)
        if (tile)
            tile.forceActiveFocus()
    }
    function _clear() {
        const dialog = confirmComponent.createObject(screen, {
            title: "Очистить историю",
            message: "Вы действительно хотите безвозвратно очистить всю историю?",
            confirmText: "Очистить"
        })
        dialog.finished.connect(function(yes) {
            dialog.destroy()
            if (yes === true)
                vm.clear()
            clearButton.forceActiveFocus()
        })
        dialog.open()
    }
    Component { id: confirmComponent; AppConfirmDialog {} }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        AppTopBar {
            Layout.fillWidth: true
            title: "История"
            onBackClicked: screen.shell.leave()
            // The stored watch links live one step away from the history.
            AppIconButton {
                id: playlistButton
                objectName: "playlistButton"
                // playlist_play
                glyph: "\ue05f"
                tooltip: "Плейлист"
                onClicked: screen.shell.navigateDrawer(6)
            }
            AppIconButton {
                id: clearButton
                objectName: "clearButton"
                glyph: VYXTheme.icons.deleteIcon
                tooltip: "Очистить историю"
                onClicked: screen._clear()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            AppGrid {
                id: grid
                objectName: "historyGrid"
                anchors.fill: parent
                anchors.rightMargin: -VYXTheme.gridColumnGap
                aspectRatio: 0.48
                visible: vm.error.length === 0
                model: vm.items
                delegate: AppMovieCard {
                    id: card
                    required property int index
                    required property var modelData
                    width: grid.tileWidth
                    title: modelData.title
                    genres: modelData.genres
                    year: modelData.year
                    posterUrl: modelData.poster
                    rating: modelData.rating
                    quality: modelData.quality
                    season: modelData.season
                    series: modelData.series
                    onActiveFocusChanged: if (activeFocus) { screen._focusedIndex = index; grid.reveal(index) }
                    onTapped: vm.openFilm(card.index, screen.shell.router)
                }
            }
            AppText {
                objectName: "emptyText"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width)
                visible: vm.error.length > 0 || grid.count === 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: vm.error.length > 0 ? "Ошибка истории: " + vm.error : "История пуста"
                textStyle: VYXTheme.bodyLarge
            }
        }
    }
}
