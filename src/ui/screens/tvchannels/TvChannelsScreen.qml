import QtQuick
import QtQuick.Layouts
import Vyx
import Vyx.Screens.Tvchannels

// The live channels of one category at a time, with search and pinned
// channels first. All behaviour is in TvChannelsViewModel; this file lays
// it out and routes keys and dialogs.
AppScaffold {
    id: screen
    objectName: "TvChannelsScreen"
    required property var entry
    required property AppShell shell
    property bool searchOpen: false
    property var _pendingFocusId: -1
    readonly property alias viewModel: vm
    readonly property alias grid: grid

    onLeaveRequested: screen.shell.leave()
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_G && !screen.searchOpen) {
            vm.openGuide()
            event.accepted = true
        }
    }
    // Back from the programme guide: the focus goes to the channel of its focused row.
    function focusChannelAfterGuide(id) {
        Qt.callLater(screen._focusChannel, id)
    }
    // The first channel card, or the first tab while the list loads.
    property Item _firstCard: null
    property Item _firstTab: null
    startFocus: grid.visible && screen._firstCard ? screen._firstCard : screen._firstTab
    // The first list arrived while the focus still waits on the first tab.
    on_FirstCardChanged: {
        if (screen._firstCard && screen._firstTab && screen._firstTab.activeFocus && !screen._initialFocusDone)
            screen._firstCard.forceActiveFocus()
        if (screen._firstCard)
            screen._initialFocusDone = true
    }
    property bool _initialFocusDone: false

    TvChannelsViewModel {
        id: vm
        repository: screen.shell.repository
        appViewModel: screen.shell.appViewModel
        preferences: screen.shell.preferences
        router: screen.shell.router
        onSnackBar: (text, ms) => AppDialogs.showSnackBar(text, ms)
        onLoginSuggested: Qt.callLater(screen._suggestLogin)
    }
    Component.onCompleted: vm.start()

    function _suggestLogin() {
        const dialog = AppDialogs.showSuggestLoginDialog(function(result) {
            if (result === true && screen.visible)
                screen.shell.navigateDrawer(1)
        })
        if (dialog) {
            dialog.title = "ТВ-каналы"
            dialog.feature = "ТВ-каналы"
        }
    }
    function _openSearch() { screen.searchOpen = true }
    function _closeSearch() {
        screen.searchOpen = false
        searchButton.forceActiveFocus()
    }

    drawerContent: Component {
        AppDrawerContent {
            // No entry of the drawer is this screen's own.
            selectedDestination: -100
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
            Layout.fillWidth: true
            spacing: 8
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
                    visible: VYXTheme.isWideMode
                    anchors.centerIn: parent
                    width: Math.min(parent.width, implicitWidth)
                    height: 40
                    Repeater { model: screen._tabs; delegate: tabDelegate }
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
                id: searchButton
                objectName: "searchButton"
                glyph: VYXTheme.icons.search
                tooltip: "Поиск"
                onClicked: screen._openSearch()
            }
            AppIconButton {
                objectName: "guideButton"
                glyph: "\ue616"
                tooltip: "Телепрограмма"
                onClicked: vm.openGuide()
            }
        }

        AppTabRow {
            visible: !VYXTheme.isWideMode
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            Repeater { model: screen._tabs; delegate: tabDelegate }
        }

        ActiveValueChip {
            objectName: "searchChip"
            visible: vm.query.length > 0
            Layout.fillWidth: true
            label: "Поиск"
            value: vm.query
            onCleared: {
                searchButton.forceActiveFocus()
                vm.query = ""
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            AppGrid {
                id: grid
                objectName: "channelGrid"
                anchors.fill: parent
                anchors.rightMargin: -VYXTheme.gridColumnGap
                visible: !vm.loading
                model: vm.shownChannels
                tileHeightFor: (w) => Math.round(w / 1.5) + 12 + 2 * VYXTheme.bodyMedium.lineHeight
                delegate: TvChannelCard {
                    id: card
                    required property int index
                    required property var modelData
                    width: grid.tileWidth
                    channelId: modelData.id
                    name: modelData.name
                    logo: modelData.logo
                    pinned: modelData.pinned
                    hasProgram: modelData.hasProgram
                    timeshift: modelData.timeshift
                    onActiveFocusChanged: if (activeFocus) grid.reveal(index)
                    // The tile of the channel just pinned takes the focus back once it is built.
                    function _claim() {
                        if (card.channelId === screen._pendingFocusId) {
                            screen._pendingFocusId = -1
                            card.forceActiveFocus()
                        }
                    }
                    Component.onCompleted: card._claim()
                    Binding {
                        when: card.index === 0
                        target: screen
                        property: "_firstCard"
                        value: card
                        restoreMode: Binding.RestoreNone
                    }
                    onChannelIdChanged: card._claim()
                    onOpen: vm.openChannel(card.channelId)
                    onTogglePin: {
                        // The list is rebuilt (this tile with it): keep the focus on the same channel.
                        const id = card.channelId
                        screen._pendingFocusId = id
                        Qt.callLater(screen._focusChannel, id)
                        vm.togglePin(id)
                    }
                }
            }
            AppSpinner {
                anchors.centerIn: parent
                visible: vm.loading
            }
            Column {
                anchors.centerIn: parent
                visible: !vm.loading && vm.shownChannels.length === 0
                spacing: 16
                AppText {
                    objectName: "noChannels"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Нет каналов"
                    textStyle: VYXTheme.bodyLarge
                }
                AppText {
                    objectName: "channelsFailure"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: vm.failureText !== ""
                    text: vm.failureText
                    textStyle: VYXTheme.bodyMedium
                }
                AppButtonPrimary {
                    id: channelsRetry
                    objectName: "retryButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: vm.failureText !== ""
                    text: "Повторить"
                    onClicked: vm.retry()
                }
            }
        }
    }

    function _focusChannel(id) {
        for (let i = 0; i < vm.shownChannels.length; ++i) {
            if (vm.shownChannels[i].id === id) {
                grid.reveal(i)
                grid.forceLayout()
                const item = grid.itemAtIndex(i)
                if (item)
                    item.forceActiveFocus()
                return
            }
        }
    }

    // One tab per category; a single inert "Загрузка…" until they arrive.
    // No tab at all once loading them failed: the retry below says why.
    readonly property var _tabs: vm.categoryNames.length > 0 ? vm.categoryNames
                                 : vm.failureText !== "" ? [] : ["Загрузка…"]
    Component {
        id: tabDelegate
        AppTab {
            id: tab
            required property int index
            required property string modelData
            text: modelData
            // Two tab rows exist (wide and narrow): the shown one's first tab.
            Binding {
                when: tab.index === 0 && tab.visible
                target: screen
                property: "_firstTab"
                value: tab
                restoreMode: Binding.RestoreNone
            }
            selected: vm.categoryNames.length > 0 && index === vm.selectedCategoryIndex
            onClicked: if (vm.categoryNames.length > 0) vm.selectCategory(index)
        }
    }

    overlays: [
        AppFocusTrap {
            id: overlay
            objectName: "overlay"
            anchors.fill: parent
            visible: screen.searchOpen
            onVisibleChanged: if (visible) overlay.forceActiveFocus()
            onBackRequested: screen._closeSearch()

            Rectangle { anchors.fill: parent; color: VYXTheme.overlayScrim }
            MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; onWheel: (w) => w.accepted = true }

            Loader {
                anchors.centerIn: parent
                width: VYXTheme.isWideMode ? Math.min(VYXTheme.dialogMaxWidth, parent.width - 2 * VYXTheme.pageMarginH)
                                           : parent.width - 2 * VYXTheme.pageMarginH
                height: Math.min(item ? item.implicitHeight : 0, parent.height - 2 * VYXTheme.pageMarginV)
                focus: true
                active: screen.searchOpen
                sourceComponent: SearchDialog {
                    searchText: vm.query
                    history: []
                    onSubmitted: (query) => {
                        screen._closeSearch()
                        vm.query = query
                    }
                }
            }
        }
    ]
}
