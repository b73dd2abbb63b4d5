pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vyx
import Vyx.Screens.Collection

// One collection's films, titled as the route says.
AppScaffold {
    id: screen
    objectName: "CollectionScreen"
    required property var entry
    required property AppShell shell
    readonly property alias viewModel: vm
    readonly property var params: screen.entry && screen.entry.params ? screen.entry.params : ({})

    onLeaveRequested: screen.shell.leave()

    CollectionViewModel {
        id: vm
        repository: screen.shell.repository
        collectionId: screen.params.id !== undefined ? screen.params.id : -1
        onChanged: Qt.callLater(() => {
            if (grid.count > 0 && (screen.Window.activeFocusItem === screen
                                   || screen.Window.activeFocusItem === screen.provisionalFocus))
                grid.itemAtIndex(0).forceActiveFocus()
        })
    }
    // After the first frame.
    Component.onCompleted: Qt.callLater(vm.start)

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        AppTopBar {
            objectName: "topBar"
            Layout.fillWidth: true
            title: screen.params.title !== undefined ? screen.params.title : "Коллекция"
            onBackClicked: screen.shell.leave()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            AppGrid {
                id: grid
                objectName: "collectionGrid"
                anchors.fill: parent
                anchors.rightMargin: -VYXTheme.gridColumnGap
                visible: !vm.loading && vm.error.length === 0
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
                    onActiveFocusChanged: if (activeFocus) grid.reveal(index)
                    onTapped: vm.openFilm(card.index, screen.shell.router)
                }
            }
            AppSpinner {
                anchors.centerIn: parent
                visible: vm.loading
            }
            AppText {
                objectName: "messageText"
                anchors.centerIn: parent
                visible: !vm.loading && (vm.error.length > 0 || grid.count === 0)
                text: vm.error.length > 0 ? vm.error : "Список пуст"
                textStyle: VYXTheme.bodyLarge
            }
        }
    }
}
