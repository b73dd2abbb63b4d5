pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Vyx

// Circular progress indicator with round ends in the on-surface colour.
Item {
    id: spinner
    property int size: 40
    property color color: VYXTheme.textOnSurface
    width: size
    height: size

    Shape {
        anchors.fill: parent
        RotationAnimator on rotation {
            from: 0; to: 360; duration: 1000
            loops: Animation.Infinite
            running: spinner.visible
        }
        ShapePath {
            strokeColor: spinner.color
            strokeWidth: 4
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: spinner.size / 2; centerY: spinner.size / 2
                radiusX: spinner.size / 2 - 3; radiusY: spinner.size / 2 - 3
                startAngle: 0; sweepAngle: 270
            }
        }
    }
}
