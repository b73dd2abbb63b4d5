import QtQuick
import QtQuick.Controls
import Vyx
import Vyx.Screens.Details

// The film page. All behaviour is in DetailsViewModel; this file lays out
// the page, routes keys, dialogs and navigation.
AppScaffold {
    id: screen
    objectName: "DetailsScreen"
    required property var entry
    required property AppShell shell
    readonly property alias viewModel: vm

    onLeaveRequested: screen.shell.leave()

    DetailsViewModel {
        id: vm
        repository: screen.shell.repository
        appViewModel: screen.shell.appViewModel
        preferences: screen.shell.preferences
        downloadManager: screen.shell.downloadManager ?? null
        onMessageChanged: Qt.callLater(screen._showMessage)
        onPlayRequested: (address) => screen.shell.router.play(address)
        onTransientMessage: (text, ms) => AppDialogs.showSnackBar(text, ms)
        onDeleteConfirmationRequested: (id, text) => screen._confirmDelete(id, text)
        onSeasonDownloadRequested: (season, voices, folder) => screen._chooseSeasonDownload(season, voices, folder)
        onRevealBelowRequested: page.scrollBy(128, 250)
        onScrollToTopRequested: {
            page.scrollTo(0, 300)
            Qt.callLater(screen.synopsisTabFocus)
        }
    }
    Component.onCompleted: {
        vm.start()
        Qt.callLater(screen.synopsisTabFocus)
    }
    Component.onDestruction: vm.dispose()

    function synopsisTabFocus() {
        const tab = tabRepeater.itemAt(0)
        if (tab)
            tab.forceActiveFocus()
    }
    // The tab row is the hub of the page: Down from it enters the current
    // tab at its top, Up from the top of a tab (or Down from the top bar)
    // lands on the current tab rather than the nearest one.
    function focusCurrentTab() {
        const tab = tabRepeater.itemAt(vm.currentTab)
        if (!tab || !tab.enabled)
            return false
        tab.forceActiveFocus(Qt.BacktabFocusReason)
        return true
    }
    function enterBody() {
        const first = body.item ? SpatialFocus.firstStop(body.item) : null
        if (!first)
            return false
        first.forceActiveFocus(Qt.TabFocusReason)
        return true
    }
    function leaveBodyUp() {
        if (!SpatialFocus.move(screen.Window.activeFocusItem, Qt.Key_Up))
            return false
        if (!SpatialFocus.holds(body, screen.Window.activeFocusItem))
            screen.focusCurrentTab()
        return true
    }
    function _hasProfile() {
        return screen.shell.hasScreenForDrawer && screen.shell.hasScreenForDrawer(1)
    }
    function openProfile() {
        if (screen._hasProfile())
            screen.shell.router.openProfile()
    }
    function openPerson(id) {
        screen.shell.router.openPerson(id)
    }
    function _showMessage() {
        const message = vm.message
        const login = vm.loginRequested
        if (message === "")
            return
        vm.clearMessage()
        if (login) {
            AppDialogs.showSuggestLoginDialog(function(result) {
                if (result === true)
                    screen.openProfile()
            })
        } else {
            AppDialogs.showAppMessageDialog(message)
        }
    }
    function _openDialog(component, props, done) {
        return AppDialogs.open(component, screen, props, done)
    }
    function toggleFavorite() {
        if (vm.isFavorite) {
            vm.toggleFavorite()
            return
        }
        screen._openDialog(favoriteDialog, {}, function(listId) {
            if (listId !== undefined)
                vm.toggleFavorite(listId)
        })
    }
    function openRating() {
        screen._openDialog(ratingDialog, {}, function(value) {
            if (value !== undefined)
                vm.startRateMovie(value)
        })
    }
    function openNewComment() {
        screen._openDialog(commentDialog, {}, function(text) {
            if (text !== undefined)
                vm.startAddComment(text)
        })
    }
    function _confirmDelete(id, text) {
        screen._openDialog(deleteDialog, { text: text }, function(yes) {
            if (yes === true)
                vm.deleteDownload(id)
        })
    }

    Component { id: favoriteDialog; FavoriteListDialog {} }
    Component { id: ratingDialog; RatingDialog {} }
    Component { id: commentDialog; NewCommentDialog {} }
    function _chooseSeasonDownload(season, voices, folder) {
        screen._openDialog(seasonDialog, { season: season, voices: voices, folder: folder }, function(answer) {
            if (answer !== undefined)
                vm.startSeasonDownload(season, answer.voice, answer.folder)
        })
    }

    Component { id: deleteDialog; DeleteFileDialog {} }
    Component { id: seasonDialog; SeasonDownloadDialog {} }

    // Before a film is known: a spinner, the error or "Фильм не выбран".
    Column {
        anchors.fill: parent
        visible: !vm.hasMovie
        spacing: 16
        AppTopBar {
            width: parent.width
            title: vm.loadError !== "" ? "Ошибка" : ""
            canGoBack: screen.shell.router ? screen.shell.router.canGoBack : false
            onBackClicked: screen.shell.leave()
        }
        AppText {
            width: parent.width
            visible: !vm.loading
            horizontalAlignment: Text.AlignHCenter
            text: vm.loadError !== "" ? vm.loadError : "Фильм не выбран"
            textStyle: VYXTheme.bodyLarge
            wrapMode: Text.Wrap
        }
        AppText {
            width: parent.width
            visible: !vm.loading && vm.failureText !== ""
            horizontalAlignment: Text.AlignHCenter
            text: vm.failureText
            textStyle: VYXTheme.bodyMedium
            wrapMode: Text.Wrap
        }
    }
    AppSpinner {
        anchors.centerIn: parent
        visible: !vm.hasMovie && vm.loading
    }

    Flickable {
        id: page
        objectName: "detailsPage"
        anchors.fill: parent
        visible: vm.hasMovie
        contentWidth: width
        contentHeight: content.height + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        NumberAnimation { id: scrollAnimation; target: page; property: "contentY"; easing.type: Easing.OutCubic }
        function _maxY() { return Math.max(0, page.contentHeight - page.height) }
        function scrollTo(y, ms) {
            scrollAnimation.stop()
            scrollAnimation.from = page.contentY
            scrollAnimation.to = Math.max(0, Math.min(page._maxY(), y))
            scrollAnimation.duration = ms
            scrollAnimation.start()
        }
        function scrollBy(dy, ms) {
            // The rows that open are laid out in this frame; scroll once they count.
            Qt.callLater(() => page.scrollTo(page.contentY + dy, ms))
        }
        // Keeps the focused control inside the visible part.
        function reveal(item) {
            if (!item || !page.isInside(item))
                return
            const p = item.mapToItem(content, 0, 0)
            const margin = 24
            if (p.y - margin < page.contentY)
                page.scrollTo(p.y - margin, 120)
            else if (p.y + item.height + margin > page.contentY + page.height)
                page.scrollTo(Math.min(p.y - margin, p.y + item.height + margin - page.height), 120)
        }
        function isInside(item) {
            for (let it = item; it; it = it.parent)
                if (it === content)
                    return true
            return false
        }
        Connections {
            target: screen.Window.window
            function onActiveFocusItemChanged() {
                const item = screen.Window.activeFocusItem
                if (item && page.isInside(item))
                    page.reveal(item)
            }
        }

        Column {
            id: content
            width: page.width
            spacing: 16

            AppTopBar {
                id: topBar
                width: parent.width
                title: vm.title
                subtitle: vm.titleEnglish
                canGoBack: screen.shell.router ? screen.shell.router.canGoBack : false
                onBackClicked: screen.shell.leave()
                Keys.onDownPressed: (event) => {
                    if (failureBar.visible) {
                        failureRetry.forceActiveFocus(Qt.TabFocusReason)
                        event.accepted = true
                    } else {
                        event.accepted = screen.focusCurrentTab()
                    }
                }
                AppIconButton {
                    objectName: "favoriteButton"
                    glyph: vm.isFavorite ? DetailsIcons.star : DetailsIcons.starOutline
                    tooltip: vm.isFavorite ? "Удалить из закладок" : "Добавить в закладки"
                    onClicked: screen.toggleFavorite()
                }
                AppIconButton {
                    objectName: "subscriptionButton"
                    glyph: vm.isSubscribed ? DetailsIcons.bellActive : DetailsIcons.bellOutline
                    tooltip: vm.isSubscribed ? "Отписаться" : "Подписаться"
                    onClicked: vm.startToggleSubscription()
                }
            }

            // The service failed: the page shows what the tile or the cache knew.
            Row {
                id: failureBar
                objectName: "failureBar"
                visible: vm.failureText !== ""
                spacing: 12
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, content.width - failureRetry.width - 12)
                    text: vm.failureText
                    textStyle: VYXTheme.bodyLarge
                    wrapMode: Text.Wrap
                }
                AppTextButton {
                    id: failureRetry
                    objectName: "failureRetryButton"
                    text: "Повторить"
                    onClicked: vm.retry()
                    Keys.onDownPressed: (event) => { event.accepted = screen.focusCurrentTab() }
                }
            }

            AppTabRow {
                id: tabRow
                width: Math.min(parent.width, implicitWidth)
                height: 40
                // Five fixed tabs whose texts and states follow the model, so
                // the focused tab survives every change of the lists.
                Repeater {
                    id: tabRepeater
                    model: 5
                    delegate: AppTab {
                        required property int index
                        readonly property var tab: vm.tabs[index] || ({ label: "", enabled: false })
                        objectName: "tab" + index
                        text: tab.label
                        enabled: tab.enabled
                        selected: index === vm.currentTab
                        onClicked: vm.selectTab(index)
                        Keys.onDownPressed: (event) => { event.accepted = screen.enterBody() }
                        // The failure line sits between the top bar and the tabs.
                        Keys.onUpPressed: (event) => {
                            event.accepted = failureBar.visible
                            if (failureBar.visible)
                                failureRetry.forceActiveFocus(Qt.BacktabFocusReason)
                        }
                    }
                }
            }

            Loader {
                id: body
                width: parent.width
                sourceComponent: [synopsis, video, torrents, trailers, comments][vm.currentTab]
                Keys.onUpPressed: (event) => { event.accepted = screen.leaveBodyUp() }
            }
        }
    }

    Component {
        id: synopsis
        DetailView {
            viewModel: screen.viewModel
            wide: VYXTheme.isWideMode
            onRateRequested: screen.openRating()
            onPersonChosen: (id) => screen.openPerson(id)
            onSequelChosen: (index) => vm.openSequel(index)
        }
    }
    Component {
        id: video
        MovieUrlsView {
            objectName: "videoList"
            viewModel: screen.viewModel
            list: DetailsViewModel.Video
            rows: vm.videoRows
        }
    }
    Component {
        id: torrents
        Column {
            spacing: 16
            Column {
                width: parent.width
                visible: vm.torrentWarning
                spacing: 12
                AppText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "Внимание! Торрент-клиент запрещён! Разрешите его в настройках для загрузки нового контента"
                    textStyle: VYXTheme.bodyMedium
                }
                AppButtonPrimary {
                    objectName: "openSettingsButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Открыть настройки"
                    onClicked: screen.openProfile()
                }
            }
            MovieUrlsView {
                objectName: "torrentList"
                width: parent.width
                viewModel: screen.viewModel
                list: DetailsViewModel.Torrents
                rows: vm.torrentRows
            }
        }
    }
    Component {
        id: trailers
        MovieUrlsView {
            objectName: "trailerList"
            viewModel: screen.viewModel
            list: DetailsViewModel.Trailers
            rows: vm.trailerRows
        }
    }
    Component {
        id: comments
        CommentsView {
            wide: VYXTheme.isWideMode
            comments: vm.comments
            onAddRequested: screen.openNewComment()
        }
    }
}
