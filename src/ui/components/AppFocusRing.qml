pragma ComponentBehavior: Bound
import QtQuick
import Vyx

// The one focus marker of the kit, on every kind of control: a light ring
// with a thin dark inner edge (clear on light posters and dark pages alike),
// drawn inside the control so that no clipping parent can cut it.
Rectangle {
    id: ring
    property bool shown: false
    property real radius_: VYXTheme.shapeMedium
    property int durationMs: VYXTheme.focusRingMs
    objectName: "focusRing"
    anchors.fill: parent
    radius: radius_
    color: "transparent"
    border.width: VYXTheme.focusRingWidth
    border.color: VYXTheme.focusRing
    opacity: shown ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: ring.durationMs } }

    Rectangle {
        anchors.fill: parent
        anchors.margins: ring.border.width
        radius: Math.max(0, ring.radius - ring.border.width)
        color: "transparent"
        border.width: 1
        border.color: VYXTheme.focusRingInner
    }
}
