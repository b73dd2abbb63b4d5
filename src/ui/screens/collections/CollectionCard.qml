pragma ComponentBehavior: Bound
import QtQuick
import Vyx
import Vyx.Screens.Collections

// A collection: its picture (3 wide for 2 high, surface fill while loading,
// on failure and without a picture) with the title below. One focus stop;
// Enter, Space and Select open it.
FocusScope {
    id: card
    objectName: "CollectionCard"
    property string title: ""
    property string posterUrl: ""
    signal tapped()

    activeFocusOnTab: true
    implicitWidth: 144
    implicitHeight: width * 2 / 3 + 8 + 2 * VYXTheme.bodyMedium.lineHeight
    Accessible.role: Accessible.Button
    Accessible.name: title

    function _activate() {
        card.forceActiveFocus(Qt.OtherFocusReason)
        card.tapped()
    }
    Keys.onPressed: (event) => {
        if (SpatialFocus.isActivationKey(event.key)) {
            event.accepted = true
            if (!event.isAutoRepeat)
                card._activate()
        }
    }

    Rectangle {
        id: picture
        width: card.width
        height: width * 2 / 3
        radius: VYXTheme.shapeMedium
        color: VYXTheme.surface
        Image {
            id: image
            anchors.fill: parent
            source: ImageCache.source(card.posterUrl)
            sourceSize.width: Math.ceil(picture.width)
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            visible: status === Image.Ready
        }
        // Rounds the picture's corners in the page colour, as the film posters do.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -4
            visible: image.visible
            radius: VYXTheme.shapeMedium + 4
            color: "transparent"
            border.width: 4
            border.color: VYXTheme.background
        }
        Rectangle {
            anchors.fill: parent
            radius: VYXTheme.shapeMedium
            color: VYXTheme.focusVeil
            border.width: 2
            border.color: VYXTheme.textOnSurface
            opacity: card.activeFocus ? 1 : (hover.hovered ? 0.35 : 0)
            Behavior on opacity { NumberAnimation { duration: VYXTheme.movieCardFocusMs } }
        }
    }
    AppText {
        anchors.top: picture.bottom
        anchors.topMargin: 8
        width: card.width
        text: card.title
        textStyle: VYXTheme.bodyMedium
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        verticalAlignment: Text.AlignTop
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: card._activate() }
}
