pragma Singleton
import QtQuick
import Vyx.Screens.Details

// Material icon code points the film page uses beyond the theme's set.
QtObject {
    readonly property string star: "\ue838"
    readonly property string starOutline: "\ue83a"
    readonly property string bellActive: "\ue7f7"
    readonly property string bellOutline: "\ue7f5"
    readonly property string info: "\ue88e"
    readonly property string checkCircle: "\ue86c"
    readonly property string download: "\ue2c4"
    readonly property string cancel: "\ue5c9"
    readonly property string person: "\ue7fd"
    readonly property string expandMore: "\ue5cf"
    readonly property string expandLess: "\ue5ce"
    readonly property string play: "\ue037"
    readonly property string magnet: "\ue2c0"
    readonly property string playlistAdd: "\ue03b"
}
