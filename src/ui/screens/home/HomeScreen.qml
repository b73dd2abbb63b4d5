import QtQuick
import QtQuick.Layouts
import Vyx
// Loaded by address: the module import registers its own C++ types.
import Vyx.Screens.Home

// The catalogue one category at a time. All behaviour is in HomeViewModel;
// this file lays it out and routes keys and dialogs.
AppScaffold {
    id: screen
    objectName: "HomeScreen"
    required property var entry
    required property AppShell shell
    // none, "search" or "filter"
    property string openOverlay: ""
    property var searchHistory: []
    readonly property alias viewModel: vm
    readonly property alias grid: grid
    readonly property alias continueRow: continueModel

    onLeaveRequested: screen.shell.leave()
    // A fresh screen starts on the first tile, once the first page is in.
    waitForStartFocus: vm.showSpinner || (grid.count > 0 && !screen.startFocus)

    HomeViewModel {
        id: vm
        repository: screen.shell.repository
        appViewModel: screen.shell.appViewModel
        preferences: screen.shell.preferences
        // Covered by another screen: an update offer waits for its return.
        shown: screen.visible
        onOfferUpdate: (changelog) => Qt.callLater(screen._showUpdate, changelog)
        onNextPageFailed: AppDialogs.showSnackBar("Произошла ошибка при загрузке", VYXTheme.snackShortMs)
        onSearchHistoryLoaded: (queries) => {
            screen.searchHistory = queries
            screen.openOverlay = "search"
        }
    }
    Component.onCompleted: vm.start()

    ContinueRowModel {
        id: continueModel
        repository: screen.shell.repository
        appViewModel: screen.shell.appViewModel
        onMessage: (text) => AppDialogs.showSnackBar(text, VYXTheme.snackShortMs)
    }
    // Back from the player: the row shows where the viewer stopped.
    onVisibleChanged: if (visible) continueModel.refresh()

    function _showUpdate(changelog) {
        // Covered since the offer was made: it waits until the screen shows again.
        if (!screen.visible) {
            vm.postponeUpdate()
            return
        }
        AppDialogs.showUpdateDialog(changelog, function() { vm.declineUpdate() }, function(result) {
            vm.updateDialogClosed(result === true, screen.shell.router)
        })
    }
    function _openSearch() { vm.loadSearchHistory() }
    function _openFilter() { screen.openOverlay = "filter" }
    // Focus goes back to where it was (the overlay sees to it).
    function _closeDialog() { screen.openOverlay = "" }

    drawerContent: Component {
        AppDrawerContent {
            selectedDestination: DrawerDestination.Videos
            signedIn: vm.signedIn
            premium: vm.premium
            onSelected: (destination) => screen.shell.navigateDrawer(destination)
            onCloseRequested: screen.closeDrawer()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        RowLayout {
            id: topRow
            Layout.fillWidth: true
            spacing: 8
            function focusButton(name) {
                if (name === "filter") filterButton.forceActiveFocus()
                else if (name === "search") searchButton.forceActiveFocus()
            }

            AppIconButton {
                objectName: "menuButton"
                glyph: VYXTheme.icons.menu
                tooltip: "Меню"
                onClicked: screen.openDrawer()
            }
            Item {
                Layout.fillWidth: true
                implicitHeight: 40
                AppTabRow {
                    id: wideTabs
                    visible: VYXTheme.isWideMode
                    anchors.centerIn: parent
                    width: Math.min(parent.width, implicitWidth)
                    height: 40
                    Repeater { model: vm.tabTitles; delegate: tabDelegate }
                }
                AppLogo {
                    visible: !VYXTheme.isWideMode
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    height: 28
                    premium: vm.premium
                }
            }
            AppIconButton {
                id: filterButton
                objectName: "filterButton"
                glyph: VYXTheme.icons.filter
                tooltip: "Фильтр"
                onClicked: screen._openFilter()
            }
            AppIconButton {
                id: searchButton
                objectName: "searchButton"
                glyph: VYXTheme.icons.search
                tooltip: "Поиск"
                onClicked: screen._openSearch()
            }
        }

        AppTabRow {
            visible: !VYXTheme.isWideMode
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            Repeater { model: vm.tabTitles; delegate: tabDelegate }
        }

        RowLayout {
            visible: vm.offline
            Layout.fillWidth: true
            spacing: 12
            AppIcon { text: VYXTheme.icons.wifiOff; color: VYXTheme.error }
            AppText { text: "Вы оффлайн!"; textStyle: VYXTheme.bodyLarge }
            AppTextButton {
                text: "Открыть загрузки"
                onClicked: screen.shell.navigateDrawer(DrawerDestination.Downloads)
            }
            Item { Layout.fillWidth: true }
        }

        AppText {
            objectName: "nothingFound"
            visible: vm.showNothingFound
            Layout.fillWidth: true
            text: "Ничего не найдено"
            textStyle: VYXTheme.bodyLarge
        }
        ActiveValueChip {
            objectName: "searchChip"
            visible: vm.hasActiveSearch
            Layout.fillWidth: true
            label: "Поиск"
            value: vm.searchText
            // The chip hides itself; focus must not stay on its hidden close square.
            onCleared: {
                topRow.focusButton("search")
                vm.clearSearch()
            }
        }
        ActiveValueChip {
            objectName: "filterChip"
            visible: vm.filterSummaryLines.length > 0
            Layout.fillWidth: true
            label: "Фильтр"
            value: vm.filterSummaryLines.join("\n")
            onCleared: {
                topRow.focusButton("filter")
                vm.clearFilter()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            AppGrid {
                id: grid
                objectName: "movieGrid"
                anchors.fill: parent
                anchors.rightMargin: -VYXTheme.gridColumnGap
                model: vm.movies
                onContentYChanged: vm.onScroll(grid.contentY, grid.maxScrollExtent)
                onContentHeightChanged: vm.onScroll(grid.contentY, grid.maxScrollExtent)
                // On the first tab only, above the tiles; it scrolls away with them.
                header: Item {
                    width: grid.width - VYXTheme.gridColumnGap
                    height: continueLoader.item ? continueLoader.item.height : 0
                    Loader {
                        id: continueLoader
                        width: parent.width
                        active: vm.currentTab === 0 && continueModel.count > 0
                        sourceComponent: ContinueRow {
                            model: continueModel
                            router: screen.shell.router
                        }
                    }
                }
                delegate: AppMovieCard {
                    id: card
                    required property int index
                    required property string poster
                    required title
                    required genres
                    required year
                    required rating
                    required quality
                    required season
                    required series
                    width: grid.tileWidth
                    posterUrl: poster
                    onActiveFocusChanged: if (activeFocus) grid.reveal(index)
                    onTapped: vm.openMovie(card.index, screen.shell.router)
                    Binding {
                        when: card.index === 0
                        target: screen
                        property: "startFocus"
                        value: card
                        restoreMode: Binding.RestoreNone
                    }
                }
            }
            AppSpinner {
                anchors.centerIn: parent
                visible: vm.showSpinner
            }
            Column {
                anchors.centerIn: parent
                visible: vm.showLoadError
                spacing: 16
                AppText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Произошла ошибка при загрузке"
                    textStyle: VYXTheme.bodyLarge
                }
                AppText {
                    objectName: "loadFailureText"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: vm.failureText
                    textStyle: VYXTheme.bodyMedium
                }
                AppButtonPrimary {
                    objectName: "retryButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Повторить"
                    onClicked: vm.retry()
                }
            }
        }

        // A next page failed under the films already shown.
        RowLayout {
            objectName: "pageError"
            visible: vm.showPageError
            Layout.fillWidth: true
            spacing: 12
            AppIcon { text: VYXTheme.icons.wifiOff; color: VYXTheme.error }
            AppText {
                Layout.fillWidth: true
                text: vm.failureText
                textStyle: VYXTheme.bodyLarge
                wrapMode: Text.Wrap
            }
            AppTextButton {
                objectName: "pageRetryButton"
                text: "Повторить"
                onClicked: vm.retry()
            }
        }
    }

    Component {
        id: tabDelegate
        AppTab {
            required property int index
            required property string modelData
            text: modelData
            selected: index === vm.currentTab
            onClicked: vm.setCurrentTab(index)
        }
    }

    overlays: [
        AppOverlay {
            id: overlay
            objectName: "overlay"
            shown: screen.openOverlay !== ""
            title: screen.openOverlay === "filter" ? "Фильтр" : "Поиск"
            onCloseRequested: screen._closeDialog()

            Loader {
                id: overlayLoader
                anchors.fill: parent
                focus: true
                sourceComponent: screen.openOverlay === "filter" ? filterComponent
                                 : screen.openOverlay === "search" ? searchComponent : null
            }
        },
        Rectangle {
            objectName: "splash"
            anchors.fill: parent
            visible: !vm.splashShown
            color: VYXTheme.splash
            AppLogo { anchors.centerIn: parent; height: 72; premium: vm.premium }
            MouseArea { anchors.fill: parent }
        }
    ]

    Component {
        id: filterComponent
        FilterDialog {
            viewModel: vm
            onCloseRequested: screen._closeDialog()
        }
    }
    Component {
        id: searchComponent
        SearchDialog {
            searchText: vm.searchText
            history: screen.searchHistory
            onSubmitted: (query) => {
                screen._closeDialog()
                vm.applySearch(query)
            }
            onHistoryCleared: {
                vm.clearSearchHistory()
                screen.searchHistory = []
            }
        }
    }
}
