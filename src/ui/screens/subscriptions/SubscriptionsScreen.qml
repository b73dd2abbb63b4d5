pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vyx
import Vyx.Screens.Subscriptions

// "Подписки": the films whose new episodes the user follows.
AppScaffold {
    id: screen
    objectName: "SubscriptionsScreen"
    required property var entry
    required property AppShell shell
    readonly property alias viewModel: vm
    property int _focusedIndex: -1

    onLeaveRequested: screen.shell.leave()

    SubscriptionsViewModel {
        id: vm
        repository: screen.shell.repository
        onItemsChanged: Qt.callLater(screen._refocus)
    }
    Component.onCompleted: vm.start()

    function _refocus() {
        const focused = screen.Window.activeFocusItem
        const lost = !focused || focused === screen || focused === grid || focused === grid.contentItem
            || focused === screen.provisionalFocus
        if (!lost)
            return
        if (grid.count === 0) {
            screen._focusedIndex = -1
            return
        }
        const index = Math.max(0, Math.min(screen._focusedIndex, grid.count - 1))
        grid.reveal(index)
        const tile = grid.itemAtIndex(index)
        if (tile)
            tile.forceActiveFocus()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        AppTopBar {
            Layout.fillWidth: true
            title: "Подписки"
            onBackClicked: screen.shell.leave()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            AppGrid {
                id: grid
                objectName: "subscriptionsGrid"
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
                    onActiveFocusChanged: if (activeFocus) { screen._focusedIndex = index; grid.reveal(index) }
                    onTapped: vm.openFilm(card.index, screen.shell.router)
                }
            }
            AppText {
                objectName: "emptyText"
                anchors.centerIn: parent
                visible: grid.count === 0
                text: "Нет подписок"
                textStyle: VYXTheme.bodyLarge
            }
        }
    }
}
