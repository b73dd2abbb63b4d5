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
        if (y < page.contentY)
            page.contentY = Math.max(0, y - page.revealMarginTop)
        else if (y + item.height > page.contentY + page.height)
            page.contentY = Math.min(page.contentHeight - page.height, y + item.height - page.height + page.revealMarginBottom)
    }
    Connections {
        target: page.Window.window
        function onActiveFocusItemChanged() { page.reveal(page.Window.window.activeFocusItem) }
    }
}
