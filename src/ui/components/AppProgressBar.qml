pragma ComponentBehavior: Bound
import QtQuick
import Vyx

// A thin linear progress bar. With indeterminate set (no known total) a
// segment sweeps across the track instead of showing a value.
Item {
    id: bar
    property real value: 0
    property bool indeterminate: false
    property color color: VYXTheme.primary
    implicitWidth: 200
    implicitHeight: 4

    Rectangle {
        id: track
        anchors.fill: parent
        radius: height / 2
        color: VYXTheme.surfaceContainerHighest
        clip: true

        Rectangle {
            objectName: "progressFill"
            visible: !bar.indeterminate
            width: track.width * Math.max(0, Math.min(1, bar.value))
            height: track.height
            radius: track.radius
            color: bar.color
        }
        Rectangle {
            id: sweep
            objectName: "progressSweep"
            visible: bar.indeterminate
            width: track.width * 0.3
            height: track.height
            radius: track.radius
            color: bar.color
            XAnimator on x {
                running: bar.indeterminate && bar.visible
                from: -sweep.width
                to: track.width
                duration: 1200
                loops: Animation.Infinite
            }
        }
    }
}
