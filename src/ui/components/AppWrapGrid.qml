pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vyx

// The tile grid: columns and tile width from AppWrapGridLayout, 16 between
// columns and 20 between rows. Tiles are built as they scroll into view;
// a uniform row height (the tile's natural height) keeps the figures exact.
// Arrow keys are left to the kit's focus model. The owner lays the view out
// one column gap wider than the content area (the gap after the last column).
GridView {
    id: grid
    // Height of a tile for a given tile width.
    property var tileHeightFor: function(w) { return w * 1.5 }
    readonly property alias columns: metrics.columns
    readonly property alias tileWidth: metrics.tileWidth
    // Distance of the scroll position from its maximum; the owner's paging reads it.
    readonly property real maxScrollExtent: Math.max(0, contentHeight - height) + originY

    AppWrapGridLayout {
        id: metrics
        availableWidth: grid.width - metrics.columnGap
    }

    // A hair under the exact figure so rounding never loses a column.
    cellWidth: metrics.tileWidth + metrics.columnGap - 0.001
    cellHeight: Math.ceil(grid.tileHeightFor(metrics.tileWidth)) + metrics.rowGap
    keyNavigationEnabled: false
    boundsBehavior: Flickable.StopAtBounds
    // One row made ahead each way: enough for row-by-row keys and a brisk
    // flick, and every further row costs frames while scrolling and posters
    // held twice (the decoded image and its texture).
    cacheBuffer: Math.max(0, cellHeight)
    clip: true
    reuseItems: true
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

    // Keeps the focused tile in view.
    function reveal(index) {
        grid.positionViewAtIndex(index, GridView.Contain)
    }
}
