pragma Singleton
import QtQuick
import Vyx

// The one dark theme: colours, shapes, text styles and the layout figures
// the kit shares. Main.qml keeps windowWidth current.
QtObject {
    id: theme

    // Colour scheme ("on X" roles are textOnX: QML reserves the on- prefix for handlers)
    readonly property color primary: "#FC2A30"
    readonly property color textOnPrimary: "#FCFCFF"
    readonly property color secondary: "#1A222D"
    readonly property color textOnSecondary: "#FCFCFF"
    readonly property color surface: "#1A222D"
    readonly property color textOnSurface: "#FCFCFF"
    readonly property color error: "#FF565B"
    readonly property color textOnError: "#FCFCFF"
    readonly property color surfaceContainerHighest: "#334258"
    readonly property color background: "#202938"
    readonly property color card: "#1A222D"
    readonly property color divider: "#80FCFCFF"
    readonly property color splash: "#19222D"
    readonly property color overlayScrim: "#E0000000"
    readonly property color focusVeil: "#33000000"
    // The focus marker: a ring in the on-surface colour with a dark inner
    // edge, and a light wash over a focused tile (highlighted, never darkened).
    readonly property color focusRing: textOnSurface
    readonly property color focusRingInner: "#99000000"
    readonly property color focusWash: "#24FCFCFF"
    // Washes over surfaces for hover and press; quieter texts and lines.
    readonly property color hoverWash: "#14FCFCFF"
    readonly property color hoverWashStrong: "#1FFCFCFF"
    readonly property color pressWash: "#33FCFCFF"
    readonly property color textMuted: "#B3FCFCFF"
    readonly property color placeholderText: "#99FCFCFF"
    // States: a finished download, an approved or refused request, a live or stopped stream.
    readonly property color success: "#5BC47A"
    readonly property color approved: "#009608"
    readonly property color refused: "#960000"
    readonly property color liveOn: "#2ECC71"
    readonly property color liveOff: "#FF3B30"
    readonly property color imagePlaceholder: "#3A3F47"
    // Over video and pictures: white texts on dark scrims, whatever the surface.
    readonly property color videoBackground: "#000000"
    readonly property color textOnVideo: "#FFFFFF"
    readonly property color qrBackground: "#FFFFFF"
    readonly property color scrim: "#80000000"
    readonly property color scrimLight: "#66000000"
    readonly property color scrimStrong: "#B3000000"
    // Nearly clear: still takes taps where nothing else is drawn.
    readonly property color touchCatcher: "#01000000"
    readonly property color videoHoverFaint: "#14FFFFFF"
    readonly property color videoHover: "#22FFFFFF"
    readonly property color videoFocus: "#33FFFFFF"
    readonly property color videoDivider: "#3DFFFFFF"
    readonly property color videoSelected: "#40FFFFFF"
    readonly property int focusRingWidth: 3
    readonly property int focusRingMs: 120

    // Shapes
    readonly property int shapeMedium: 8
    readonly property int shapeSmall: 6

    // Wide mode
    property real windowWidth: 1280
    property real windowHeight: 800
    readonly property bool isWideMode: windowWidth >= 720

    // Page and dialog margins
    readonly property int pageMarginH: isWideMode ? 32 : 12
    readonly property int pageMarginV: isWideMode ? 16 : 8
    readonly property int dialogMaxWidth: 400
    readonly property int dialogInsetH: isWideMode ? 40 : 12
    readonly property int dialogInsetV: isWideMode ? 24 : 12

    // Grid figures
    readonly property int gridTileMaxWidth: 144
    readonly property int gridColumnGap: 16
    readonly property int gridRowGap: 20

    // Film tile: poster 2:3, 12, genre/year line, 8, title (two lines at most).
    readonly property int cardTitleLines: 2
    function movieCardHeight(w) {
        return w * 1.5 + 12 + labelMedium.lineHeight + 8 + cardTitleLines * bodyMedium.lineHeight
    }

    // Animations
    readonly property int wideButtonFocusMs: 100
    readonly property int movieCardFocusMs: 120
    readonly property real disabledOpacity: 0.5

    // Transient message durations
    readonly property int snackShortMs: 3000
    readonly property int snackLongMs: 4000

    // Fonts
    readonly property string fontFamily: ThemeFonts.family
    readonly property string iconFamily: ThemeFonts.iconFamily

    function textStyle(size, weight, line) {
        return { font: Qt.font({ family: theme.fontFamily, pixelSize: size, weight: weight }), lineHeight: line };
    }

    readonly property var displayMedium: textStyle(36, Font.Bold, 44)
    readonly property var titleMedium: textStyle(16, Font.Bold, 18)
    readonly property var titleSmall: textStyle(14, Font.Medium, 16)
    readonly property var bodyLarge: textStyle(16, Font.Bold, 18)
    readonly property var bodyMedium: textStyle(14, Font.Medium, 16)
    readonly property var bodySmall: textStyle(14, Font.Normal, 16)
    readonly property var labelLarge: textStyle(12, Font.Medium, 14)
    readonly property var labelMedium: textStyle(12, Font.Normal, 14)
    readonly property var labelSmall: textStyle(10, Font.Normal, 12)

    // Material icon code points
    readonly property QtObject icons: QtObject {
        readonly property string movie: "\ue02c"
        readonly property string tv: "\ue333"
        readonly property string collections: "\ue3b6"
        readonly property string history: "\ue889"
        readonly property string notifications: "\ue7f4"
        readonly property string bookmarkBorder: "\ue867"
        readonly property string download: "\uf090"
        readonly property string settings: "\ue8b8"
        readonly property string helpOutline: "\ue8fd"
        readonly property string infoOutline: "\ue88f"
        readonly property string menu: "\ue5d2"
        readonly property string filter: "\uef4f"
        readonly property string search: "\ue8b6"
        readonly property string arrowBack: "\ue5c4"
        readonly property string close: "\ue5cd"
        readonly property string mic: "\ue029"
        readonly property string deleteIcon: "\ue872"
        readonly property string check: "\ue5ca"
        readonly property string wifiOff: "\ue648"
        readonly property string refresh: "\ue5d5"
    }
}
