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
    // Where focus starts when the trap gets it and no shown item inside has
    // it (null: the first stop in reading order).
    property Item startFocus: null
    // The start item is still being built: no first stop meanwhile.
    property bool waitForStartFocus: false
    // The first stop the kit chose for want of a start item; a page whose
    // content arrives later may move the focus on from it, until the user
    // presses a key.
    property Item provisionalFocus: null
    signal backRequested()

    // The kit's rule: a page or dialog that holds the focus shows it on a
    // shown item, after its layouts have settled.
    onActiveFocusChanged: if (trap.activeFocus && trap.Window.activeFocusItem === trap) SpatialFocus.settle(trap)
    onStartFocusChanged: if (trap.Window.activeFocusItem === trap) SpatialFocus.settle(trap)
    onWaitForStartFocusChanged: if (trap.Window.activeFocusItem === trap) SpatialFocus.settle(trap)

    Keys.onPressed: (event) => {
        trap.provisionalFocus = null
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
