pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vyx
import Vyx.Screens.Nativeplayer

// The programme guide along the player's right edge: a narrow tab with the
// vertical "Программа", or the list of programmes with the one watched
// second from the top. Rows are 72 high; taps pick a programme only on
// channels with time shift. Owns only its scroll position.
Rectangle {
    id: strip
    objectName: "_EpgSideStrip"
    property bool expanded: false
    property var programs: []
    property int futureStartIndex: 0
    property int selectedIndex: -1
    property bool canRewind: false
    signal toggle()
    signal select(int index)
    signal lock()
    signal unlock()

    readonly property int rowHeight: 72
    readonly property alias list: list

    width: expanded ? 320 : 40
    Behavior on width { NumberAnimation { duration: 120 } }
    color: VYXTheme.scrim
    clip: true

    function _fmtGlyph() { return "\ue5cc" }

    // The watched programme second from the top (rows taken as 72 high).
    function _jumpToSelected() {
        if (!strip.visible || !strip.expanded || strip.selectedIndex < 0 || strip.programs.length === 0)
            return
        const max = Math.max(0, list.contentHeight - list.height)
        list.contentY = Math.max(0, Math.min(strip.rowHeight * strip.selectedIndex - strip.rowHeight, max)) + list.originY
    }
    // A hidden row would keep the keys: the focus moves to the tab that takes its place.
    function _holdsFocus(container) {
        for (let i = strip.Window.activeFocusItem; i; i = i.parent) {
            if (i === container)
                return true
        }
        return false
    }
    onExpandedChanged: {
        if (expanded)
            Qt.callLater(strip._jumpToSelected)
        else if (strip._holdsFocus(panel))
            tab.forceActiveFocus()
    }
    onSelectedIndexChanged: if (expanded) Qt.callLater(strip._jumpToSelected)
    onProgramsChanged: if (expanded && list.count !== strip._lastCount) { strip._lastCount = list.count; Qt.callLater(strip._jumpToSelected) }
    property int _lastCount: -1
    Component.onCompleted: Qt.callLater(strip._jumpToSelected)

    // A horizontal swipe opens (to the left) or closes (to the right).
    DragHandler {
        target: null
        yAxis.enabled: false
        property real lastX: 0
        onActiveChanged: lastX = 0
        onTranslationChanged: {
            const dx = translation.x - lastX
            lastX = translation.x
            if (dx < -4 && !strip.expanded)
                strip.toggle()
            else if (dx > 4 && strip.expanded)
                strip.toggle()
        }
    }

    AppButtonBase {
        id: tab
        objectName: "guideTab"
        anchors.fill: parent
        visible: !strip.expanded
        onClicked: strip.toggle()
        background: Rectangle {
            color: tab.activeFocus ? VYXTheme.videoFocus : "transparent"
            AppFocusRing { shown: tab.activeFocus; anchors.margins: 2; radius_: 0 }
        }
        contentItem: Item {
            AppText {
                anchors.centerIn: parent
                rotation: -90
                text: "Программа"
                color: VYXTheme.textOnVideo
                opacity: 0.7
                textStyle: VYXTheme.labelLarge
            }
        }
    }

    Column {
        id: panel
        width: 320
        height: parent.height
        visible: strip.expanded

        AppButtonBase {
            id: header
            objectName: "guideHeader"
            width: parent.width
            height: 44
            onClicked: strip.toggle()
            background: Rectangle {
                color: header.activeFocus || header.hovered ? VYXTheme.videoHover : "transparent"
                AppFocusRing { shown: header.activeFocus; anchors.margins: 2; radius_: 0 }
            }
            contentItem: Row {
                leftPadding: 12
                spacing: 4
                AppIcon { anchors.verticalCenter: parent.verticalCenter; text: strip._fmtGlyph(); color: VYXTheme.textOnVideo }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Программа"
                    color: VYXTheme.textOnVideo
                    textStyle: VYXTheme.titleSmall
                }
            }
        }
        Rectangle { width: parent.width; height: 1; color: VYXTheme.videoDivider }

        Item {
            width: parent.width
            height: parent.height - header.height - 1

            AppText {
                objectName: "noGuide"
                visible: strip.programs.length === 0
                anchors.fill: parent
                anchors.margins: 16
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                text: "Нет программы передач"
                color: VYXTheme.textOnVideo
                opacity: 0.7
            }

            ListView {
                id: list
                objectName: "guideList"
                anchors.fill: parent
                anchors.topMargin: 4
                anchors.bottomMargin: 4
                visible: strip.programs.length > 0
                clip: true
                model: strip.programs
                boundsBehavior: Flickable.StopAtBounds
                keyNavigationEnabled: false
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                onMovementStarted: strip.lock()
                onMovementEnded: strip.unlock()
                onCountChanged: if (strip.expanded) Qt.callLater(strip._jumpToSelected)

                delegate: AppButtonBase {
                    id: row
                    required property int index
                    required property var modelData
                    objectName: "guideRow" + index
                    width: ListView.view.width
                    height: strip.rowHeight
                    opacity: index < strip.futureStartIndex ? 1 : 0.75
                    onActiveFocusChanged: if (activeFocus) list.positionViewAtIndex(index, ListView.Contain)
                    onClicked: if (strip.canRewind) strip.select(row.index)
                    hoverEnabled: strip.canRewind
                    background: Rectangle {
                        color: row.index === strip.selectedIndex ? VYXTheme.videoSelected
                               : row.hovered ? VYXTheme.videoHoverFaint : "transparent"
                        AppFocusRing { shown: row.activeFocus; anchors.margins: 2; radius_: 4 }
                        Rectangle {
                            anchors.bottom: parent.bottom
                            width: parent.width; height: 1
                            color: VYXTheme.videoDivider
                        }
                    }
                    contentItem: Column {
                        leftPadding: 12
                        rightPadding: 12
                        topPadding: 10
                        spacing: 4
                        AppText {
                            width: row.width - 24
                            text: row.modelData.title
                            color: VYXTheme.textOnVideo
                            textStyle: VYXTheme.bodyMedium
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        Row {
                            spacing: 6
                            AppText {
                                text: row.modelData.time
                                color: VYXTheme.textOnVideo
                                opacity: 0.85
                                textStyle: VYXTheme.labelLarge
                            }
                            // A reminder is set for this programme.
                            AppIcon {
                                objectName: row.modelData.reminded === true ? "guideBell" : ""
                                visible: row.modelData.reminded === true
                                text: "\ue7f7"
                                size: 14
                                color: VYXTheme.textOnVideo
                            }
                        }
                    }
                }
            }
        }
    }
}
