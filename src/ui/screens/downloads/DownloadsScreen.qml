pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vyx
import Vyx.Screens.Downloads

// Every download of the registry, newest first. DownloadsViewModel follows
// the download manager; this file lays the rows out and routes the keys.
AppScaffold {
    id: screen
    objectName: "DownloadsScreen"
    required property var entry
    required property AppShell shell
    readonly property alias viewModel: vm

    onLeaveRequested: screen.shell.leave()

    DownloadsViewModel {
        id: vm
        downloadManager: screen.shell.downloadManager
        router: screen.shell.router
        onMessage: (text) => AppDialogs.showSnackBar(text, VYXTheme.snackShortMs)
    }
    Component.onCompleted: vm.start()

    // Where focus was in the list, so that it can come back when the
    // focused button goes away (a row deleted, its actions changed).
    property int focusedIndex: 0
    property string focusedKey: ""
    // Focus starts on the first row once it exists.
    property bool _startFocused: false

    function focusRow(index, key) {
        if (vm.empty) {
            SpatialFocus.focusFirst(screen)
            return
        }
        const i = Math.max(0, Math.min(index, list.count - 1))
        list.positionViewAtIndex(i, ListView.Contain)
        const item = list.itemAtIndex(i)
        if (item)
            item.focusKey(key)
    }
    // False when the focused stop went away: focus left on a scope, on a row
    // the list has let go of (its delegate lingers until it is destroyed), or
    // on a button of actions its row no longer offers.
    function holdsFocus(f) {
        if (f === null || !f.activeFocusOnTab)
            return false
        for (let p = f; p; p = p.parent) {
            if (p.downloadRow === true)
                return p.index >= 0 && p.ownsStop(f)
        }
        return true
    }
    function restoreFocus() {
        if (screen.visible && !screen.holdsFocus(screen.Window.activeFocusItem))
            screen.focusRow(screen.focusedIndex, screen.focusedKey)
    }
    Connections {
        target: vm.model
        function onRowsRemoved() { Qt.callLater(screen.restoreFocus) }
        function onDataChanged() { Qt.callLater(screen.restoreFocus) }
        function onModelReset() { Qt.callLater(screen.restoreFocus) }
    }

    readonly property var glyphs: ({
        "open": VYXTheme.icons.movie,
        "watch": "\ue037",
        "up": "\ue5d8",
        "down": "\ue5db",
        "reveal": "\ue2c8",
        "retry": "\ue042",
        "cancel": "\ue5c9",
        "delete": VYXTheme.icons.deleteIcon
    })

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        AppTopBar {
            Layout.fillWidth: true
            title: "Загрузки"
            onBackClicked: screen.shell.leave()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            AppText {
                objectName: "emptyText"
                anchors.centerIn: parent
                visible: vm.empty
                text: "Нет загрузок"
                textStyle: VYXTheme.bodyLarge
            }

            ListView {
                id: list
                objectName: "downloadsList"
                anchors.fill: parent
                visible: !vm.empty
                clip: true
                spacing: 8
                cacheBuffer: 4000
                // Arrows belong to the kit's spatial focus, not the list's current index.
                keyNavigationEnabled: false
                boundsBehavior: Flickable.StopAtBounds
                model: vm.model
                delegate: rowComponent
            }
        }
    }

    Component {
        id: rowComponent

        // A focus scope: the list gives its current delegate focus, which
        // must reach the row's own focus stop.
        FocusScope {
            id: row
            required property int index
            required property string entryId
            required property string movieTitle
            required property string subtitle
            required property string savePath
            required property string poster
            required property string statusLine
            required property string status
            required property string errorText
            required property string barKind
            required property real progress
            required property var actions

            objectName: "row" + index
            width: ListView.view.width
            height: Math.max(rowButton.implicitHeight, buttons.implicitHeight + 16)
            readonly property bool downloadRow: true
            // Rows above may come or go while this one keeps the focus.
            onIndexChanged: if (row.index >= 0 && row.activeFocus) screen.focusedIndex = row.index

            function ownsStop(item) {
                if (item === rowButton)
                    return true
                for (let i = 0; i < actionRepeater.count; ++i) {
                    if (actionRepeater.itemAt(i) === item)
                        return true
                }
                return false
            }

            function ensureShown(key) {
                screen.focusedIndex = row.index
                screen.focusedKey = key
                list.positionViewAtIndex(row.index, ListView.Contain)
            }
            function focusKey(key) {
                for (let i = 0; i < actionRepeater.count; ++i) {
                    const button = actionRepeater.itemAt(i)
                    if (key.length > 0 && button && button.modelData.key === key) {
                        button.forceActiveFocus()
                        return
                    }
                }
                rowButton.forceActiveFocus()
            }

            Rectangle {
                anchors.fill: parent
                radius: VYXTheme.shapeMedium
                color: VYXTheme.card
            }

            AppButtonBase {
                id: rowButton
                objectName: "rowButton" + row.index
                anchors.left: parent.left
                anchors.right: buttons.left
                anchors.rightMargin: 8
                height: parent.height
                implicitHeight: content.implicitHeight + 16
                Accessible.name: row.movieTitle
                onClicked: vm.activate(row.entryId)
                onActiveFocusChanged: if (activeFocus) row.ensureShown("")
                // Up and Down go row to row (the row's own buttons sit beside
                // it, not above or below); above the first row is the top bar.
                Keys.onUpPressed: (event) => {
                    if (row.index > 0)
                        screen.focusRow(row.index - 1, "")
                    else
                        SpatialFocus.focusFirst(screen)
                    event.accepted = true
                }
                Keys.onDownPressed: (event) => {
                    if (row.index < list.count - 1)
                        screen.focusRow(row.index + 1, "")
                    event.accepted = true
                }
                // The Menu key moves a waiting download one place earlier.
                Keys.onReleased: (event) => {
                    if (event.key === Qt.Key_Menu && !event.isAutoRepeat && row.status === "queued") {
                        vm.trigger(row.entryId, "up")
                        event.accepted = true
                    }
                }
                // Right always enters the buttons at the first one.
                Keys.onRightPressed: (event) => {
                    const first = actionRepeater.itemAt(0)
                    if (first)
                        first.forceActiveFocus()
                    event.accepted = true
                }
                Component.onCompleted: {
                    if (row.index === 0 && !screen._startFocused) {
                        screen._startFocused = true
                        rowButton.forceActiveFocus()
                    }
                }

                background: Rectangle {
                    radius: VYXTheme.shapeMedium
                    color: rowButton.hovered || rowButton.activeFocus ? VYXTheme.hoverWash : "transparent"
                    AppFocusRing { shown: rowButton.activeFocus; radius_: VYXTheme.shapeMedium }
                }

                contentItem: RowLayout {
                    id: content
                    spacing: 12

                    Rectangle {
                        id: posterBox
                        Layout.leftMargin: 8
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: 8
                        Layout.preferredWidth: VYXTheme.isWideMode ? 80 : 64
                        Layout.preferredHeight: Layout.preferredWidth * 1.5
                        radius: VYXTheme.shapeMedium
                        color: VYXTheme.splash

                        Image {
                            id: posterImage
                            anchors.fill: parent
                            source: row.poster.length > 0 ? ImageCache.source(row.poster) : ""
                            sourceSize.width: Math.ceil(width)
                            fillMode: Image.PreserveAspectCrop
                            asynchronous: true
                            visible: status === Image.Ready
                        }
                        // Rounds the picture's corners with the card's colour.
                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: -4
                            visible: posterImage.visible
                            radius: VYXTheme.shapeMedium + 4
                            color: "transparent"
                            border.width: 4
                            border.color: VYXTheme.card
                        }
                        AppIcon {
                            objectName: "posterFallback"
                            anchors.centerIn: parent
                            visible: !posterImage.visible
                            text: VYXTheme.icons.movie
                            size: 32
                            color: VYXTheme.divider
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: 8
                        Layout.bottomMargin: 8
                        spacing: 4

                        AppText {
                            objectName: "titleText"
                            Layout.fillWidth: true
                            text: row.movieTitle
                            textStyle: VYXTheme.titleMedium
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        AppText {
                            objectName: "subtitleText"
                            Layout.fillWidth: true
                            visible: text.length > 0
                            text: row.subtitle
                            textStyle: VYXTheme.bodySmall
                            elide: Text.ElideRight
                        }
                        AppText {
                            objectName: "pathText"
                            Layout.fillWidth: true
                            text: row.savePath
                            textStyle: VYXTheme.labelMedium
                            opacity: 0.6
                            wrapMode: Text.WrapAnywhere
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        AppProgressBar {
                            objectName: "progressBar"
                            Layout.fillWidth: true
                            Layout.topMargin: 4
                            visible: row.barKind !== "none"
                            indeterminate: row.barKind === "indeterminate"
                            value: row.progress
                        }
                        AppText {
                            objectName: "statusText"
                            Layout.fillWidth: true
                            text: row.statusLine
                            textStyle: VYXTheme.labelLarge
                            elide: Text.ElideRight
                        }
                        AppText {
                            objectName: "errorText"
                            Layout.fillWidth: true
                            visible: row.errorText.length > 0
                            text: row.errorText
                            textStyle: VYXTheme.labelMedium
                            color: VYXTheme.error
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                    }
                }
            }

            // A waiting row carries more buttons: two columns keep it low.
            Grid {
                id: buttons
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                // Filled column by column: open, then the queue's arrows, then the rest.
                flow: Grid.TopToBottom
                rows: row.actions.length > 4 ? Math.ceil(row.actions.length / 2) : row.actions.length
                spacing: 0

                Repeater {
                    id: actionRepeater
                    model: row.actions
                    delegate: AppIconButton {
                        required property var modelData
                        objectName: "action_" + modelData.key
                        glyph: screen.glyphs[modelData.key] || ""
                        tooltip: modelData.text
                        iconColor: modelData.key === "delete" || modelData.key === "cancel"
                                   ? VYXTheme.error : VYXTheme.textOnSurface
                        onClicked: vm.trigger(row.entryId, modelData.key)
                        Keys.onLeftPressed: (event) => {
                            rowButton.forceActiveFocus()
                            event.accepted = true
                        }
                        onActiveFocusChanged: if (activeFocus) row.ensureShown(modelData.key)
                    }
                }
            }
        }
    }
}
