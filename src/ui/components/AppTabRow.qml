pragma ComponentBehavior: Bound
import QtQuick
import Vyx

// Horizontally scrolling row of tabs that owns its scroll position. The
// mouse wheel scrolls it sideways at once, clamped to the range.
Flickable {
    id: flick
    default property alias tabs: row.data
    property int spacing: 8
    implicitHeight: row.implicitHeight
    implicitWidth: row.implicitWidth
    contentWidth: row.implicitWidth
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.DragAndOvershootBounds
    clip: true

    function scrollByWheel(dx, dy) {
        const delta = dx !== 0 ? dx : dy
        if (delta === 0)
            return
        const maxX = Math.max(0, flick.contentWidth - flick.width)
        flick.contentX = Math.max(0, Math.min(maxX, flick.contentX - delta))
    }

    // Keeps a focused tab inside the visible part.
    function ensureVisible(item) {
        const p = item.mapToItem(row, 0, 0)
        if (p.x < flick.contentX)
            flick.contentX = p.x
        else if (p.x + item.width > flick.contentX + flick.width)
            flick.contentX = Math.min(p.x + item.width - flick.width, Math.max(0, flick.contentWidth - flick.width))
    }

    WheelHandler {
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        onWheel: (event) => {
            flick.scrollByWheel(event.angleDelta.x, event.angleDelta.y)
            event.accepted = true
        }
    }

    Connections {
        target: flick.Window.window
        function onActiveFocusItemChanged() {
            const item = flick.Window.activeFocusItem
            if (item && item.parent === row)
                flick.ensureVisible(item)
        }
    }

    Row {
        id: row
        spacing: flick.spacing
        height: flick.height
    }
}
