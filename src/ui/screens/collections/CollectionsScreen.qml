import QtQuick
import QtQuick.Layouts
import Vyx
import Vyx.Screens.Collections

// "Коллекции": the curated collections as picture cards; a top-level
// destination of the drawer. Not "ComponentBehavior: Bound": the drawer's
// content component is instantiated by the scaffold, outside this file.
AppScaffold {
    id: screen
    objectName: "CollectionsScreen"
    required property var entry
    required property AppShell shell
    readonly property alias viewModel: vm
    readonly property bool signedIn: screen.shell.appViewModel ? screen.shell.appViewModel.hasUser : false
    readonly property bool premium: screen.shell.appViewModel ? screen.shell.appViewModel.isPremiumUser : false

    onLeaveRequested: screen.shell.leave()

    CollectionsViewModel {
        id: vm
        repository: screen.shell.repository
    }
    Component.onCompleted: {
        vm.start()
        menuButton.forceActiveFocus()
    }

    drawerContent: Component {
        AppDrawerContent {
            selectedDestination: -2
            signedIn: screen.signedIn
            premium: screen.premium
            onSelected: (destination) => screen.shell.navigateDrawer(destination)
            onCloseRequested: screen.closeDrawer()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            AppIconButton {
                id: menuButton
                objectName: "menuButton"
                glyph: VYXTheme.icons.menu
                tooltip: "Меню"
                onClicked: screen.openDrawer()
            }
            AppLogo {
                visible: !VYXTheme.isWideMode
                // A layout sizes its children from these, not from height.
                Layout.preferredHeight: 36
                Layout.preferredWidth: 36 * 16 / 9
                premium: screen.premium
            }
            AppText {
                visible: VYXTheme.isWideMode
                text: "Коллекции"
                textStyle: VYXTheme.titleMedium
            }
            Item { Layout.fillWidth: true; implicitHeight: 40 }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            AppWrapGrid {
                id: grid
                objectName: "collectionsGrid"
                anchors.fill: parent
                anchors.rightMargin: -VYXTheme.gridColumnGap
                visible: !vm.loading
                tileHeightFor: (w) => w * 2 / 3 + 8 + 2 * VYXTheme.bodyMedium.lineHeight
                model: vm.items
                delegate: CollectionCard {
                    id: card
                    required property int index
                    required property var modelData
                    width: grid.tileWidth
                    title: modelData.title
                    posterUrl: modelData.poster
                    onActiveFocusChanged: if (activeFocus) grid.reveal(index)
                    onTapped: vm.openCollection(card.index, screen.shell.router)
                }
            }
            AppSpinner {
                anchors.centerIn: parent
                visible: vm.loading
            }
            AppText {
                objectName: "emptyText"
                anchors.centerIn: parent
                visible: !vm.loading && grid.count === 0
                text: "Список пуст"
                textStyle: VYXTheme.bodyLarge
            }
        }
    }
}
