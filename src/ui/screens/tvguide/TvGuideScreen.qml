pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vyx
import Vyx.Screens.Tvguide

// The programme guide grid: channels down, a three-hour window across. All
// behaviour is in TvGuideController; this file lays it out, hands it the
// keys of the grid and says which rows are in view.
AppScaffold {
    id: screen
    objectName: "TvGuideScreen"
    required property var entry
    required property var shell
    readonly property alias controller: vm
    readonly property alias gridView: rows
    readonly property int _nameColumn: VYXTheme.isWideMode ? 200 : 112
    readonly property int _rowHeight: 64

    onLeaveRequested: screen._back()

    TvGuideController {
        id: vm
        repository: screen.shell.repository
        appViewModel: screen.shell.appViewModel
        preferences: screen.shell.preferences
        router: screen.shell.router
        reminders: screen.shell.reminders
        onSnackBar: (text, ms) => AppDialogs.showSnackBar(text, ms)
        onFocusChanged: screen._revealRow()
    }
    Component.onCompleted: {
        vm.configure(screen.entry.params)
        vm.start()
        Qt.callLater(screen._reportVisible)
    }

    function _back() {
        const id = vm.focusedChannelId()
        const index = screen.StackView.index
        const below = index > 0 && screen.StackView.view ? screen.StackView.view.get(index - 1) : null
        screen.shell.leave()
        if (below && below.focusChannelAfterGuide && id >= 0)
            below.focusChannelAfterGuide(id)
    }
    function _reportVisible() {
        const first = Math.floor(rows.contentY / screen._rowHeight)
        const last = Math.ceil((rows.contentY + rows.height) / screen._rowHeight)
        vm.setVisibleRows(first, last)
    }
    function _revealRow() {
        if (vm.focusedRow >= 0 && vm.focusedRow < rows.count)
            rows.positionViewAtIndex(vm.focusedRow, ListView.Contain)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            AppIconButton {
                objectName: "backButton"
                glyph: VYXTheme.icons.arrowBack
                tooltip: "Назад"
                onClicked: screen._back()
            }
            AppText {
                text: "Телепрограмма"
                textStyle: VYXTheme.titleMedium
            }
            Item {
                Layout.fillWidth: true
                implicitHeight: 40
                AppTabRow {
                    visible: VYXTheme.isWideMode
                    anchors.centerIn: parent
                    width: Math.min(parent.width, implicitWidth)
                    height: 40
                    Repeater { model: vm.tabNames; delegate: tabDelegate }
                }
            }
        }
        AppTabRow {
            visible: !VYXTheme.isWideMode
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            Repeater { model: vm.tabNames; delegate: tabDelegate }
        }

        // Times along the top, every half hour.
        Item {
            id: header
            Layout.fillWidth: true
            Layout.preferredHeight: 24
            Repeater {
                model: vm.timeMarks
                delegate: AppText {
                    required property var modelData
                    // A label that would be cut at the right edge is left out.
                    visible: x + implicitWidth <= header.width
                    x: screen._nameColumn + modelData.x * (header.width - screen._nameColumn)
                    text: modelData.label
                    textStyle: VYXTheme.bodySmall
                    opacity: 0.8
                }
            }
        }

        Item {
            id: gridArea
            objectName: "guideGrid"
            Layout.fillWidth: true
            Layout.fillHeight: true
            focus: true
            activeFocusOnTab: true
            readonly property real cellsWidth: width - screen._nameColumn
            Keys.onPressed: (event) => {
                // Up from the first row leaves the grid for the tabs.
                if (event.key === Qt.Key_Up && vm.focusedRow === 0)
                    return
                if (vm.handleKey(event.key))
                    event.accepted = true
            }

            ListView {
                id: rows
                anchors.fill: parent
                clip: true
                model: vm.rows
                boundsBehavior: Flickable.StopAtBounds
                onContentYChanged: screen._reportVisible()
                onHeightChanged: screen._reportVisible()
                onCountChanged: screen._reportVisible()
                delegate: Item {
                    id: row
                    required property int index
                    required property var modelData
                    width: rows.width
                    height: screen._rowHeight

                    Row {
                        width: screen._nameColumn - 8
                        height: parent.height - 4
                        spacing: 8
                        Item {
                            width: VYXTheme.isWideMode ? 56 : 0
                            visible: VYXTheme.isWideMode
                            height: parent.height - 8
                            anchors.verticalCenter: parent.verticalCenter
                            Image {
                                id: logo
                                anchors.fill: parent
                                source: row.modelData.logo
                                fillMode: Image.PreserveAspectFit
                                asynchronous: true
                            }
                            // Without a logo (or one that does not load): the TV symbol.
                            AppIcon {
                                anchors.centerIn: parent
                                visible: logo.status !== Image.Ready
                                text: VYXTheme.icons.tv
                                size: 28
                                opacity: 0.7
                            }
                        }
                        AppText {
                            width: parent.width - (VYXTheme.isWideMode ? 64 : 0)
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.modelData.name
                            textStyle: VYXTheme.bodyMedium
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                    }
                    AppSpinner {
                        visible: !row.modelData.loaded
                        x: screen._nameColumn + 8
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20
                        height: 20
                    }
                    Repeater {
                        model: row.modelData.cells
                        delegate: Rectangle {
                            id: cell
                            required property var modelData
                            readonly property bool focused: gridArea.activeFocus && row.index === vm.focusedRow
                                                            && modelData.index === vm.focusedCell
                            objectName: "guideCell"
                            x: screen._nameColumn + modelData.x * gridArea.cellsWidth
                            y: 2
                            width: Math.max(2, modelData.w * gridArea.cellsWidth - 3)
                            height: row.height - 4
                            radius: 6
                            color: modelData.state === "now" ? VYXTheme.surfaceContainerHighest : VYXTheme.surface
                            opacity: modelData.dimmed ? 0.45 : 1
                            border.width: focused ? 2 : 0
                            border.color: VYXTheme.focusRing
                            clip: true
                            Column {
                                anchors.fill: parent
                                anchors.margins: 6
                                spacing: 2
                                AppText {
                                    width: parent.width - (cell.modelData.reminded ? 20 : 0)
                                    text: cell.modelData.title
                                    textStyle: VYXTheme.bodyMedium
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                                AppText {
                                    width: parent.width
                                    text: cell.modelData.time
                                    textStyle: VYXTheme.bodySmall
                                    opacity: 0.75
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                            }
                            AppIcon {
                                objectName: cell.modelData.reminded ? "bell" : ""
                                visible: cell.modelData.reminded
                                anchors.right: parent.right
                                anchors.top: parent.top
                                anchors.margins: 4
                                text: "\ue7f7"
                                size: 16
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: {
                                    gridArea.forceActiveFocus()
                                    vm.activateAt(row.index, cell.modelData.index)
                                }
                            }
                        }
                    }
                }
                WheelHandler {
                    acceptedModifiers: Qt.ShiftModifier
                    onWheel: (event) => {
                        const d = event.angleDelta.y !== 0 ? event.angleDelta.y : event.angleDelta.x
                        vm.scrollTime(d > 0 ? -1800 : 1800)
                    }
                }
            }

            // Now.
            Rectangle {
                objectName: "nowLine"
                readonly property real at: (vm.now - vm.windowStart) / vm.windowSeconds
                visible: at >= 0 && at <= 1
                x: screen._nameColumn + at * gridArea.cellsWidth - 1
                width: 2
                height: Math.min(parent.height, rows.contentHeight)
                color: VYXTheme.primary
            }

            AppSpinner {
                anchors.centerIn: parent
                visible: vm.loading
            }
            AppText {
                anchors.centerIn: parent
                visible: !vm.loading && vm.rows.length === 0
                text: "Нет каналов"
                textStyle: VYXTheme.bodyLarge
            }
        }
    }

    Component {
        id: tabDelegate
        AppTab {
            required property int index
            required property string modelData
            text: modelData
            selected: index === vm.selectedTab
            onClicked: vm.selectTab(index)
        }
    }
}
