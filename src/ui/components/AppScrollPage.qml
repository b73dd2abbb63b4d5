pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vyx

// A page (or, horizontal, a strip) that scrolls and keeps the focused
// control in view: whatever inside it takes the focus (by arrow, Tab or
// code) is scrolled to, with a margin before and after it along the axis.
Flickable {
    id: page
    property int orientation: Qt.Vertical
    property real revealMarginBefore: 16
    property real revealMarginAfter: 16
    readonly property bool _vertical: page.orientation === Qt.Vertical

    contentWidth: page._vertical ? width : contentItem.childrenRect.width
    contentHeight: page._vertical ? contentItem.childrenRect.height : height
    flickableDirection: page._vertical ? Flickable.VerticalFlick : Flickable.HorizontalFlick
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { policy: page._vertical ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

    function reveal(item) {
        if (!item || !item.visible || !SpatialFocus.holds(page.contentItem, item))
            return
        const at = item.mapToItem(page.contentItem, 0, 0)
        const start = (page._vertical ? at.y : at.x) - page.revealMarginBefore
        const end = (page._vertical ? at.y + item.height : at.x + item.width) + page.revealMarginAfter
        const pos = page._vertical ? page.contentY : page.contentX
        const view = page._vertical ? page.height : page.width
        const max = Math.max(0, (page._vertical ? page.contentHeight : page.contentWidth) - view)
        let next = pos
        if (start < pos)
            next = Math.max(0, start)
        else if (end > pos + view)
            next = Math.min(max, end - view)
        if (page._vertical)
            page.contentY = next
        else
            page.contentX = next
    }
    Connections {
        target: page.Window.window
        function onActiveFocusItemChanged() { page.reveal(page.Window.window.activeFocusItem) }
    }
}
