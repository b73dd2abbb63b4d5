pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vyx
import Vyx.Screens.Favorites

// "Закладки": the three bookmark lists as tabs, each a grid of film tiles.
AppScaffold {
    id: screen
    objectName: "FavoritesScreen"
    required property var entry
    required property AppShell shell
    readonly property alias viewModel: vm
    property int _focusedIndex: -1

    onLeaveRequested: screen.shell.leave()

    FavoritesViewModel {
        id: vm
        repository: screen.shell.repository
        // The list under the focused tile changed: keep focus on the grid.
        onItemsChanged: Qt.callLater(screen._refocus)
    }
    Component.onCompleted: {
        vm.start()
        Qt.callLater(() => tabRow.focusTab(vm.currentTab))
    }

    function _refocus() {
        const focused = screen.Window.activeFocusItem
        const lost = !focused || focused === screen || focused === grid || focused === grid.contentItem
            || focused === screen.provisionalFocus
        if (screen._focusedIndex < 0 || !lost)
            return
        if (grid.count === 0) {
            screen._focusedIndex = -1
            tabRow.focusTab(vm.currentTab)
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
            title: "Очистить закладки",
            message: "Вы действительно хотите безвозвратно очистить все закладки?",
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
            title: "Закладки"
            onBackClicked: screen.shell.leave()
            AppIconButton {
                id: clearButton
                objectName: "clearButton"
                glyph: VYXTheme.icons.deleteIcon
                tooltip: "Очистить"
                onClicked: screen._clear()
            }
        }

        AppTabRow {
            id: tabRow
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            function focusTab(index) {
                const tab = tabRepeater.itemAt(index)
                if (tab)
                    tab.forceActiveFocus()
            }
            Repeater {
                id: tabRepeater
                model: vm.tabTitles
                delegate: AppTab {
                    required property int index
                    required property string modelData
                    objectName: "favoritesTab" + index
                    text: modelData
                    selected: index === vm.currentTab
                    onClicked: vm.currentTab = index
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            AppGrid {
                id: grid
                objectName: "favoritesGrid"
                anchors.fill: parent
                anchors.rightMargin: -VYXTheme.gridColumnGap
                aspectRatio: 0.48
                model: vm.items
                delegate: AppMovieCard {
                    id: card
                    required property int index
                    required property var modelData
                    width: grid.tileWidth
                    title: modelData.title
                    genres: modelData.genres
                    posterUrl: modelData.poster
                    rating: modelData.rating
                    onActiveFocusChanged: {
                        if (activeFocus) {
                            screen._focusedIndex = index
                            grid.reveal(index)
                        }
                    }
                    onTapped: vm.openFilm(card.index, screen.shell.router)
                }
            }
            AppText {
                objectName: "emptyText"
                anchors.centerIn: parent
                visible: grid.count === 0
                text: "Список пуст"
                textStyle: VYXTheme.bodyLarge
            }
        }
    }
}
