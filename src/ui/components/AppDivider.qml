pragma ComponentBehavior: Bound
import QtQuick
import Vyx

Rectangle {
    implicitHeight: 1
    color: VYXTheme.textOnSurface
    opacity: 0.5
}
