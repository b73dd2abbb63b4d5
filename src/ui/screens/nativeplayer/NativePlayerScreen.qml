pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vyx
import Vyx.Browser
import Vyx.Screens.Tvchannels
import Vyx.Screens.Nativeplayer

// One live channel in the browser view with the player's own controls over
// it. LivePlayerController decides everything and sees every key first;
// with the focus on the controls the arrows and OK move and press.
AppFocusTrap {
    id: screen
    objectName: "NativePlayerScreen"
    required property var entry
    required property AppShell shell
    readonly property alias controller: player

    readonly property QtObject _glyphs: QtObject {
        readonly property string back: "\ue5c4"
        readonly property string fullscreen: "\ue5d0"
        readonly property string fullscreenExit: "\ue5d1"
        readonly property string play: "\ue037"
        readonly property string pause: "\ue034"
        readonly property string previous: "\ue045"
        readonly property string next: "\ue044"
        readonly property string replay10: "\ue059"
        readonly property string forward10: "\ue056"
        readonly property string up: "\ue5ce"
        readonly property string down: "\ue5cf"
    }
    // Space kept for the channel strip at the bottom.
    readonly property int _bottomSpace: player.channelStripOpen ? 140 : 48
    readonly property bool _fullscreen: player.osFullscreen
    readonly property Item _focusItem: screen.Window.activeFocusItem

    LivePlayerController {
        id: player
        repository: screen.shell.repository
        appViewModel: screen.shell.appViewModel
        preferences: screen.shell.preferences
        reminders: screen.shell.reminders
        window: screen.Window.window
        overlayFocused: screen._inChrome(screen._focusItem)
        onLeaveRequested: screen.shell.leave()
        onReclaimFocusRequested: Qt.callLater(screen._reclaim)
        onFocusControlsRequested: Qt.callLater(screen._focusControls)
        onUiChanged: if (!player.controlsVisible) Qt.callLater(screen._reclaimFromControls)
    }
    Component.onCompleted: {
        player.configure(screen.entry.params)
        player.start()
        screen._followUrl()
        Qt.callLater(screen._reclaim)
    }

    function _within(item, container) {
        for (let i = item; i; i = i.parent) {
            if (i === container)
                return true
        }
        return false
    }
    function _inChrome(item) { return screen._within(item, chrome) }
    function _reclaim() {
        if (!screen.visible)
            return
        // The screen is a focus scope: it would hand the focus straight back
        // to the control it remembers unless that control lets go first.
        const from = screen._focusItem
        if (screen._within(from, screen)) {
            for (let i = from; i && i !== screen; i = i.parent)
                i.focus = false
        }
        screen.forceActiveFocus()
    }
    // Hidden controls keep no focus; the bare picture has it.
    function _reclaimFromControls() {
        if (screen._inChrome(screen._focusItem) && !guide.expanded && !player.channelStripOpen)
            screen._reclaim()
    }
    function _focusControls() {
        if (playPause.visible)
            playPause.forceActiveFocus()
    }

    Rectangle { anchors.fill: parent; color: VYXTheme.videoBackground }

    // 1. The stream: one page for the screen's lifetime. A new address swaps
    // the page's source (hls.js stays loaded); a page that cannot swap loads it.
    property string _pageUrl: ""
    property int _swapRequest: 0
    readonly property string _wantedUrl: player.viewUrl
    on_WantedUrlChanged: screen._followUrl()
    function _followUrl() {
        const url = screen._wantedUrl
        if (screen._pageUrl === "" || !view.handle) {
            screen._pageUrl = url
            return
        }
        screen._swapRequest += 1
        view.handle.executeScriptAsync(screen._swapRequest, "window.__vyxSwapSource ? window.__vyxSwapSource("
                                       + JSON.stringify(url) + ") : false")
    }
    DesktopWebView {
        id: view
        objectName: "liveView"
        // The page needs no input: the player's layers take taps and keys,
        // and the arrows must never move the focus into the page.
        enabled: false
        width: screen.width
        height: screen.height
        url: screen._pageUrl
        blockedDomains: []
        blockedUrls: []
        fullscreenBridge: false
        Connections {
            target: view.handle
            function onWebMessage(message) { player.handleWebMessage(message) }
            function onScriptFinished(requestId, ok, result) {
                if (requestId === screen._swapRequest && !(ok && result === true))
                    screen._pageUrl = screen._wantedUrl
            }
        }
        // The picture follows the player's pause; a page loaded anew starts
        // playing, so it is told again once it shows a frame.
        readonly property bool videoPaused: player.videoPaused
        onVideoPausedChanged: view._applyPause()
        Connections {
            target: player
            function onFirstFrameShown() { if (player.videoPaused) view._applyPause() }
        }
        function _applyPause() {
            if (view.handle)
                view.handle.executeScriptAsync(0, "window.__vyxSetPaused && window.__vyxSetPaused("
                                               + view.videoPaused + ", " + !player.canRewind + ")")
        }
        onControllerReady: Qt.callLater(screen._reclaim)
    }

    // 2. Taps on the bare picture.
    Item {
        anchors.fill: parent
        visible: !screen._fullscreen && !player.controlsVisible && !player.guideOpen && !player.channelStripOpen
        TapHandler {
            onSingleTapped: player.showControls()
            onDoubleTapped: (point) => player.doubleTapAt(point.position.x, screen.width)
            onLongPressed: player.goLive()
        }
    }

    // 3. Full screen: taps, the hover band and the exit button.
    Item {
        anchors.fill: parent
        visible: screen._fullscreen
        Rectangle { anchors.fill: parent; color: VYXTheme.touchCatcher }
        TapHandler {
            onSingleTapped: player.showFsExitHint()
            onDoubleTapped: (point) => player.doubleTapAt(point.position.x, screen.width)
            onLongPressed: player.goLive()
        }
        Item {
            width: parent.width
            height: 72
            HoverHandler { onHoveredChanged: if (hovered) player.showFsExitHint() }
        }
        Rectangle {
            visible: player.fsExitHintVisible
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 16
            width: 48; height: 48; radius: 24
            color: VYXTheme.scrim
            AppIconButton {
                objectName: "exitFullscreenButton"
                anchors.centerIn: parent
                glyph: screen._glyphs.fullscreenExit
                iconColor: VYXTheme.textOnVideo
                tooltip: "Выйти из полноэкранного режима (Esc)"
                onClicked: player.exitOsFullscreen()
            }
        }
    }

    // 4. The seek flash.
    AppIcon {
        objectName: "seekFlash"
        anchors.centerIn: parent
        visible: player.flash !== ""
        size: 64
        color: VYXTheme.textOnVideo
        text: player.flash === "rewind" ? screen._glyphs.replay10 : screen._glyphs.forward10
    }

    // 4a. The switch overlay, top left over the picture, also in full screen.
    Rectangle {
        id: osd
        objectName: "switchOverlay"
        readonly property var info: player.osd
        readonly property bool typing: player.numberEntry !== ""
        visible: typing || info.number !== undefined
        x: 16
        y: screen._fullscreen ? 16 : 80
        z: 2
        // Clear of the guide strip; while typing only as wide as the digits.
        readonly property int _room: screen.width - 32 - (screen._fullscreen ? 0 : player.guideOpen ? 336 : 56)
        width: typing ? osdNumberText.implicitWidth + 24 : Math.max(160, Math.min(440, _room))
        height: osdRow.implicitHeight + 24
        radius: 12
        color: "#CC000000"
        onVisibleChanged: if (visible) osd._reportDrawn()
        onInfoChanged: if (visible) osd._reportDrawn()
        // Timed from the key to the frame that shows it.
        property bool _drawPending: false
        function _reportDrawn() {
            const w = screen.Window.window
            if (!w || osd._drawPending)
                return
            osd._drawPending = true
            const once = function () {
                w.frameSwapped.disconnect(once)
                osd._drawPending = false
                player.reportOsdDrawn()
            }
            w.frameSwapped.connect(once)
        }
        Row {
            id: osdRow
            x: 12; y: 12
            width: parent.width - 24
            spacing: 12
            AppText {
                id: osdNumberText
                objectName: "osdNumber"
                anchors.verticalCenter: parent.verticalCenter
                text: osd.typing ? player.numberEntry + "_" : (osd.info.number !== undefined ? String(osd.info.number) : "")
                color: "white"
                textStyle: ({ font: Qt.font({ family: VYXTheme.fontFamily, pixelSize: 32, weight: Font.Bold }), lineHeight: 38 })
            }
            Image {
                id: osdLogo
                visible: !osd.typing && status === Image.Ready
                anchors.verticalCenter: parent.verticalCenter
                width: 48; height: 48
                fillMode: Image.PreserveAspectFit
                source: !osd.typing && osd.info.logo ? ImageCache.source(osd.info.logo) : ""
            }
            Column {
                visible: !osd.typing
                anchors.verticalCenter: parent.verticalCenter
                width: osdRow.width - x
                spacing: 2
                AppText {
                    objectName: "osdName"
                    width: parent.width
                    text: osd.info.name || ""
                    visible: text !== ""
                    color: "white"
                    elide: Text.ElideRight
                    textStyle: ({ font: Qt.font({ family: VYXTheme.fontFamily, pixelSize: 18, weight: Font.Medium }), lineHeight: 22 })
                }
                AppText {
                    id: osdRefused
                    objectName: "osdRefused"
                    width: parent.width
                    visible: (osd.info.refused || "") !== ""
                    text: osd.info.refused || ""
                    color: "#FF8A80"
                    wrapMode: Text.Wrap
                }
                AppText {
                    objectName: "osdNow"
                    width: parent.width
                    visible: !osdRefused.visible && !!osd.info.now
                    text: (osd.info.nowTime || "") + "  " + (osd.info.now || "")
                    color: "white"
                    elide: Text.ElideRight
                }
                AppText {
                    width: parent.width
                    visible: !osdRefused.visible && !!osd.info.next
                    text: (osd.info.nextTime || "") + "  " + (osd.info.next || "")
                    color: "white"
                    opacity: 0.7
                    elide: Text.ElideRight
                }
            }
        }
    }

    // 4b. A short note (a resume without time shift).
    Rectangle {
        objectName: "playerNotice"
        visible: player.notice !== ""
        z: 2
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: (screen._fullscreen ? 0 : screen._bottomSpace) + 72
        width: Math.min(noticeText.implicitWidth + 32, screen.width - 32)
        height: noticeText.implicitHeight + 20
        radius: 8
        color: "#CC000000"
        AppText {
            id: noticeText
            anchors.centerIn: parent
            width: Math.min(implicitWidth, screen.width - 64)
            text: player.notice
            color: "white"
            wrapMode: Text.Wrap
        }
    }

    // 5-8: everything the user can reach with the arrows.
    Item {
        id: chrome
        anchors.fill: parent
        visible: !screen._fullscreen

        // 5. The control overlay.
        Rectangle {
            id: controls
            objectName: "controlsLayer"
            visible: player.controlsVisible
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            height: parent.height - screen._bottomSpace
            color: VYXTheme.scrimLight
            TapHandler {
                onSingleTapped: player.hideControls()
                onDoubleTapped: (point) => player.doubleTapAt(point.position.x, screen.width)
            }

            AppText {
                objectName: "playerTitle"
                anchors.top: parent.top
                anchors.topMargin: 24
                anchors.left: parent.left
                anchors.leftMargin: 80
                anchors.right: parent.right
                anchors.rightMargin: (player.guideOpen ? 328 : 56) + 64
                text: player.title
                color: VYXTheme.textOnVideo
                textStyle: ({ font: Qt.font({ family: VYXTheme.fontFamily, pixelSize: 18, weight: Font.Medium }), lineHeight: 22 })
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }

            Row {
                anchors.centerIn: parent
                anchors.horizontalCenterOffset: player.guideOpen ? -160 : 0
                // Narrow, with the guide open, the row must fit the room it leaves.
                spacing: screen.width < 720 ? 4 : 24
                // In the row the arrows reach from play/pause.
                AppTextButton {
                    id: startOverButton
                    objectName: "startOverButton"
                    visible: player.canRewind && scrubber.shown
                    white: true
                    anchors.verticalCenter: parent.verticalCenter
                    text: "С начала"
                    onClicked: player.startOver()
                }
                AppIconButton {
                    objectName: "previousChannelButton"
                    visible: player.channelCount >= 2
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: screen._glyphs.previous
                    iconColor: VYXTheme.textOnVideo
                    iconSize: 32
                    tooltip: "Предыдущий канал"
                    onClicked: player.prevChannel()
                }
                AppIconButton {
                    id: playPause
                    objectName: "playPauseButton"
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: player.paused ? screen._glyphs.play : screen._glyphs.pause
                    iconColor: VYXTheme.textOnVideo
                    iconSize: 48
                    tooltip: player.paused ? "Продолжить" : "Пауза"
                    onClicked: player.togglePause()
                }
                AppIconButton {
                    objectName: "nextChannelButton"
                    visible: player.channelCount >= 2
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: screen._glyphs.next
                    iconColor: VYXTheme.textOnVideo
                    iconSize: 32
                    tooltip: "Следующий канал"
                    onClicked: player.nextChannel()
                }
            }

            // 5a. One timeline over the programme being played.
            Item {
                id: scrubber
                objectName: "scrubber"
                readonly property var t: player.timeline
                readonly property bool shown: t.start !== undefined && t.end > t.start
                readonly property real span: shown ? t.end - t.start : 1
                function at(v) { return Math.max(0, Math.min(1, (v - t.start) / span)) }
                // Whole pixels: the live edge creeps every second, and a
                // sub-pixel move would still redraw the window.
                function px(v) { return Math.round(track.width * at(v)) }
                visible: shown
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: parent.right
                anchors.rightMargin: (player.guideOpen ? 320 : 40) + 16
                anchors.bottom: statusLine.top
                anchors.bottomMargin: 8
                height: 20
                AppText {
                    id: scrubStart
                    objectName: "scrubberStart"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: scrubber.shown ? scrubber.t.startText : ""
                    color: "white"
                }
                AppText {
                    id: scrubEnd
                    objectName: "scrubberEnd"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: scrubber.shown ? scrubber.t.endText : ""
                    color: "white"
                }
                Item {
                    id: track
                    anchors.left: scrubStart.right
                    anchors.leftMargin: 12
                    anchors.right: scrubEnd.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    height: 6
                    // What can be played: up to the live edge.
                    Rectangle { anchors.fill: parent; radius: 3; color: "#33FFFFFF" }
                    Rectangle {
                        width: scrubber.px(scrubber.t.live || 0)
                        height: parent.height; radius: 3
                        color: "#66FFFFFF"
                    }
                    Rectangle {
                        objectName: "scrubberPlayed"
                        width: scrubber.px(scrubber.t.position || 0)
                        height: parent.height; radius: 3
                        color: VYXTheme.primary
                    }
                    Rectangle {
                        objectName: "scrubberLive"
                        x: scrubber.px(scrubber.t.live || 0) - 1
                        anchors.verticalCenter: parent.verticalCenter
                        width: 2; height: 14
                        color: "white"
                    }
                    Rectangle {
                        x: scrubber.px(scrubber.t.position || 0) - 7
                        anchors.verticalCenter: parent.verticalCenter
                        width: 14; height: 14; radius: 7
                        color: "white"
                    }
                }
            }

            AppButtonBase {
                id: statusLine
                objectName: "statusLine"
                visible: player.canRewind
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 12
                implicitWidth: statusRow.implicitWidth + 16
                implicitHeight: 32
                onClicked: player.goLive()
                background: Rectangle {
                    radius: 16
                    color: statusLine.activeFocus || statusLine.hovered ? VYXTheme.videoFocus : "transparent"
                    AppFocusRing { shown: statusLine.activeFocus; radius_: 16 }
                }
                contentItem: Item {
                    Row {
                        id: statusRow
                        anchors.centerIn: parent
                        spacing: 8
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 10; height: 10; radius: 5
                            color: player.statusLive ? VYXTheme.liveOn : VYXTheme.liveOff
                        }
                        AppText {
                            objectName: "statusText"
                            anchors.verticalCenter: parent.verticalCenter
                            text: player.statusText
                            color: VYXTheme.textOnVideo
                        }
                    }
                }
            }
        }

        // 6. The programme guide.
        EpgSideStrip {
            id: guide
            anchors.top: parent.top
            anchors.right: parent.right
            height: parent.height - screen._bottomSpace
            expanded: player.guideOpen
            programs: player.programs
            futureStartIndex: player.futureStartIndex
            selectedIndex: player.selectedProgramIndex
            canRewind: player.canRewind
            onToggle: player.toggleGuide()
            onSelect: (index) => player.pickProgram(index)
            onLock: player.lockControls()
            onUnlock: player.unlockControls()
        }

        // 7. The channel strip.
        Rectangle {
            id: channelStrip
            objectName: "channelStrip"
            visible: player.hasChannelList
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: player.channelStripOpen ? 140 : 48
            Behavior on height { NumberAnimation { duration: 80 } }
            color: VYXTheme.scrim
            clip: true

            // Vertical drags open and close it.
            DragHandler {
                target: null
                xAxis.enabled: false
                property real lastY: 0
                onActiveChanged: lastY = 0
                onTranslationChanged: {
                    const dy = translation.y - lastY
                    lastY = translation.y
                    if (dy < -4)
                        player.openChannelStrip()
                    else if (dy > 4)
                        player.collapseChannelStrip()
                }
            }
            TapHandler { onTapped: player.toggleChannelStrip() }

            AppIconButton {
                id: stripToggle
                objectName: "channelStripToggle"
                visible: !player.channelStripOpen
                anchors.centerIn: parent
                glyph: screen._glyphs.up
                iconColor: VYXTheme.textOnVideo
                tooltip: "Каналы"
                onClicked: player.toggleChannelStrip()
            }
            ListView {
                id: channelList
                objectName: "channelList"
                visible: player.channelStripOpen
                anchors.fill: parent
                anchors.margins: 8
                orientation: ListView.Horizontal
                spacing: 12
                clip: true
                keyNavigationEnabled: false
                model: player.channels
                // A hidden card would keep the keys: the focus moves to the chevron that takes its place.
                onVisibleChanged: {
                    if (visible)
                        channelList.positionViewAtIndex(player.cursor, ListView.Center)
                    else if (screen._within(screen._focusItem, channelList))
                        stripToggle.forceActiveFocus()
                }
                delegate: TvChannelCard {
                    id: stripCard
                    required property int index
                    required property var modelData
                    width: 160
                    height: channelList.height
                    compact: true
                    channelId: modelData.id
                    name: modelData.name
                    logo: modelData.logo
                    hasProgram: modelData.hasProgram
                    timeshift: modelData.timeshift
                    current: modelData.current
                    pinnable: false
                    onActiveFocusChanged: if (activeFocus) channelList.positionViewAtIndex(index, ListView.Contain)
                    onOpen: {
                        player.chooseChannel(stripCard.index)
                        Qt.callLater(screen._reclaim)
                    }
                }
            }
        }

        // 8. Back and full screen.
        Rectangle {
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.margins: 16
            width: 48; height: 48; radius: 24
            color: VYXTheme.scrim
            AppIconButton {
                objectName: "backButton"
                anchors.centerIn: parent
                glyph: screen._glyphs.back
                iconColor: VYXTheme.textOnVideo
                tooltip: "Назад"
                onClicked: player.leave()
            }
        }
        Rectangle {
            anchors.top: parent.top
            anchors.topMargin: 16
            anchors.right: parent.right
            anchors.rightMargin: player.guideOpen ? 328 : 56
            width: 48; height: 48; radius: 24
            color: VYXTheme.scrim
            AppIconButton {
                objectName: "fullscreenButton"
                anchors.centerIn: parent
                glyph: screen._glyphs.fullscreen
                iconColor: VYXTheme.textOnVideo
                tooltip: "Во весь экран (F11)"
                onClicked: player.toggleOsFullscreen()
            }
        }
    }
}
