pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vyx
import Vyx.Screens.Tvchannels

// One channel: a 3:2 tile (logo or TV icon, pin heart, guide and replay
// badges) and the name below. One focus stop with the kit's focus marker;
// Enter, numpad Enter, Space and Select open it; a long press, the Menu
// key or P pins it.
FocusScope {
    id: card
    objectName: "TvChannelCard"
    property var channelId: 0
    property string name: ""
    property string logo: ""
    property bool pinned: false
    property bool hasProgram: false
    property bool timeshift: false
    // The channel strip marks the channel playing and has no pinning.
    property bool current: false
    property bool pinnable: true
    // In the player's channel strip the card gets a fixed height: the tile
    // gives way to one line of name instead of the grid's two.
    property bool compact: false
    readonly property int _gap: compact ? 4 : 12
    signal open()
    signal togglePin()

    activeFocusOnTab: true
    implicitWidth: 144
    implicitHeight: tile.height + _gap + label.height
    Accessible.role: Accessible.Button
    Accessible.name: name

    readonly property QtObject _glyphs: QtObject {
        readonly property string tv: "\ue333"
        readonly property string heart: "\ue87d"
        readonly property string heartOutline: "\ue87e"
        readonly property string list: "\ue896"
        readonly property string replay: "\ue042"
    }

    function _activate() {
        card.forceActiveFocus(Qt.OtherFocusReason)
        card.open()
    }

    Keys.onPressed: (event) => {
        if (SpatialFocus.isActivationKey(event.key)) {
            event.accepted = true
            if (!event.isAutoRepeat)
                card._activate()
        } else if (card.pinnable && (event.key === Qt.Key_Menu || event.key === Qt.Key_P)) {
            event.accepted = true
            if (!event.isAutoRepeat)
                card.togglePin()
        }
    }

    Rectangle {
        id: tile
        width: card.width
        height: card.compact ? Math.max(0, card.height - card._gap - label.height) : Math.round(width / 1.5)
        radius: VYXTheme.shapeMedium
        color: VYXTheme.surface
        clip: true

        AppIcon {
            anchors.centerIn: parent
            visible: logoImage.status !== Image.Ready
            text: card._glyphs.tv
            size: Math.min(48, tile.height / 2)
            opacity: 0.8
        }
        Image {
            id: logoImage
            objectName: "channelLogo"
            anchors.fill: parent
            source: card.logo.length > 0 ? ImageCache.source(card.logo) : ""
            sourceSize.width: Math.ceil(tile.width)
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            visible: status === Image.Ready
        }
        Rectangle {
            anchors.fill: parent
            radius: VYXTheme.shapeMedium
            color: VYXTheme.focusVeil
            visible: card.activeFocus
        }
        Rectangle {
            anchors.fill: parent
            radius: VYXTheme.shapeMedium
            color: "transparent"
            border.width: 2
            border.color: card.current && !card.activeFocus ? VYXTheme.primary : VYXTheme.textOnSurface
            opacity: card.activeFocus || card.current ? 1 : (hover.hovered ? 0.35 : 0)
            Behavior on opacity { NumberAnimation { duration: VYXTheme.movieCardFocusMs } }
        }

        // Pin heart: mouse only; the keyboard pins with Menu or P.
        Rectangle {
            objectName: "pinButton"
            visible: card.pinnable
            x: 6; y: 6
            width: 28; height: 28
            radius: 14
            color: VYXTheme.scrim
            AppIcon {
                anchors.centerIn: parent
                size: 18
                text: card.pinned ? card._glyphs.heart : card._glyphs.heartOutline
                color: card.pinned ? VYXTheme.primary : VYXTheme.textOnSurface
            }
            HoverHandler { id: pinHover; cursorShape: Qt.PointingHandCursor }
            TapHandler { onTapped: card.togglePin() }
            ToolTip.visible: pinHover.hovered
            ToolTip.text: card.pinned ? "Открепить" : "Закрепить"
            ToolTip.delay: 600
        }

        Column {
            x: 8; y: 40
            spacing: 4
            Repeater {
                model: [
                    { shown: card.hasProgram, glyph: card._glyphs.list, tip: "Доступна ТВ программа", name: "guideBadge" },
                    { shown: card.timeshift, glyph: card._glyphs.replay, tip: "Доступна перемотка", name: "replayBadge" }
                ]
                delegate: Rectangle {
                    id: badge
                    required property var modelData
                    objectName: modelData.name
                    visible: modelData.shown
                    width: 24; height: 24
                    radius: 12
                    color: VYXTheme.scrim
                    AppIcon { anchors.centerIn: parent; size: 16; text: badge.modelData.glyph }
                    HoverHandler { id: badgeHover }
                    ToolTip.visible: badgeHover.hovered
                    ToolTip.text: badge.modelData.tip
                    ToolTip.delay: 600
                }
            }
        }
    }

    AppText {
        id: label
        y: tile.height + card._gap
        width: card.width
        text: card.name
        textStyle: VYXTheme.bodyMedium
        wrapMode: Text.Wrap
        maximumLineCount: card.compact ? 1 : 2
        elide: Text.ElideRight
        height: VYXTheme.bodyMedium.lineHeight * maximumLineCount
        verticalAlignment: Text.AlignTop
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler {
        onTapped: card._activate()
        onLongPressed: if (card.pinnable) card.togglePin()
    }
}
