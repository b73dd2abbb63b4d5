pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vyx

// A 64 × 64 box (radius 16) with a spinner; only its owner closes it.
Popup {
    id: dialog
    parent: Overlay.overlay
    modal: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: parent
    width: 64
    height: 64
    padding: 0
    Overlay.modal: Rectangle { color: "#99000000" }
    background: Rectangle { radius: 16; color: VYXTheme.background }
    contentItem: Item {
        AppSpinner { anchors.centerIn: parent; size: 36 }
    }
}
