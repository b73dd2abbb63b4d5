pragma ComponentBehavior: Bound
import QtQuick
import Vyx

// The kit's focus model in one place. Arrow keys that no control used move
// focus to the nearest stop in this trap; a back key asks the owner to
// leave (pop the route or close the overlay). Every window, overlay and
// dialog root is one.
FocusScope {
    id: trap
    readonly property bool focusTrap: true
    // Stacking level of the dialog this trap is the root of (0: a page).
    // Tooltips show only on the topmost level.
    property int dialogLevel: 0
    signal backRequested()

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Left || event.key === Qt.Key_Right
                || event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
            const from = trap.Window.activeFocusItem
            if (from && SpatialFocus.move(from, event.key))
                event.accepted = true
            else if (from === trap || !from) {
                // Nothing focused yet: the first stop in the trap.
                SpatialFocus.focusFirst(trap)
                event.accepted = true
            }
        } else if (SpatialFocus.isBackKey(event.key) && !event.isAutoRepeat) {
            trap.backRequested()
            event.accepted = true
        }
    }
}
