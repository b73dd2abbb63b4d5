pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vyx

// A page that scrolls vertically and keeps the focused control in view:
// whatever inside it takes the focus (by arrow, Tab or code) is scrolled
// to, with a margin above and below.
Flickable {
    id: page
    property real revealMarginTop: 16
    property real revealMarginBottom: 16

    contentWidth: width
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

    function reveal(item) {
        if (!item || !item.visible || !SpatialFocus.holds(page.contentItem, item))
            return
        const y = item.mapToItem(page.contentItem, 0, 0).y
        const top = y - page.revealMarginTop
        const bottom = y + item.height + page.revealMarginBottom
        if (top < page.contentY)
            page.contentY = Math.max(0, top)
        else if (bottom > page.contentY + page.height)
            page.contentY = Math.max(0, Math.min(page.contentHeight - page.height, bottom - page.height))
    }
    Connections {
        target: page.Window.window
        function onActiveFocusItemChanged() { page.reveal(page.Window.window.activeFocusItem) }
    }
}
