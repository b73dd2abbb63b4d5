pragma ComponentBehavior: Bound
import QtQuick
import Vyx

// Film tile: poster, genres and year, title. One focus stop; its poster
// carries the focus marker (the kit's ring and a light wash, 120 ms). Enter, numpad Enter, Space and
// Select activate once per press; activation takes focus first so the
// tile is the focused one when the user comes back.
FocusScope {
    id: card
    objectName: "AppMovieCard"
    property string title: ""
    property string genres: ""
    property string year: ""
    property string posterUrl: ""
    property string rating: ""
    property string quality: ""
    property string season: ""
    property string series: ""
    signal tapped()

    activeFocusOnTab: true
    implicitWidth: 144
    // Uniform tiles: the title keeps room for two lines.
    implicitHeight: VYXTheme.movieCardHeight(width)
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

    Column {
        id: column
        width: card.width

        MoviePoster {
            id: poster
            width: column.width
            height: width * 1.5
            posterUrl: card.posterUrl
            rating: card.rating
            quality: card.quality
            season: card.season
            series: card.series
            title: card.title

            // Focused: a light wash and the kit's ring; hovered: the wash alone.
            Rectangle {
                anchors.fill: parent
                radius: VYXTheme.shapeMedium
                color: VYXTheme.focusWash
                opacity: card.activeFocus ? 1 : (hover.hovered ? 0.6 : 0)
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: VYXTheme.movieCardFocusMs } }
            }
            AppFocusRing { shown: card.activeFocus; durationMs: VYXTheme.movieCardFocusMs }
        }
        Item { width: 1; height: 12 }
        Item {
            width: column.width
            height: VYXTheme.labelMedium.lineHeight
            AppText {
                anchors.left: parent.left
                anchors.right: yearText.visible ? yearText.left : parent.right
                anchors.rightMargin: yearText.visible ? 8 : 0
                anchors.verticalCenter: parent.verticalCenter
                text: card.genres
                textStyle: VYXTheme.labelSmall
                opacity: 0.8
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            AppText {
                id: yearText
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: card.year.length > 0
                text: card.year
                textStyle: VYXTheme.labelMedium
            }
        }
        Item { width: 1; height: 8 }
        AppText {
            width: column.width
            text: card.title
            textStyle: VYXTheme.bodyMedium
            wrapMode: Text.Wrap
            maximumLineCount: VYXTheme.cardTitleLines
            elide: Text.ElideRight
            verticalAlignment: Text.AlignTop
        }
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: card._activate() }
}
