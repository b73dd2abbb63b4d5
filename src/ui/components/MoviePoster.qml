pragma ComponentBehavior: Bound
import QtQuick
import Vyx

// Poster box (2:3, radius 8) with the rating, quality and season/series
// badges. While loading, on error and without an address the surface fill
// shows the kit's placeholder: a film glyph over the title.
Rectangle {
    id: poster
    property string posterUrl: ""
    property string rating: ""
    property string quality: ""
    property string season: ""
    property string series: ""
    // Shown by the placeholder when there is no picture.
    property string title: ""

    readonly property bool showRating: rating.length > 0 && rating !== "null"
    readonly property bool showQuality: quality.length > 0
    readonly property bool showSeason: season.length > 0 && series.length > 0

    implicitWidth: 144
    implicitHeight: width * 1.5
    radius: VYXTheme.shapeMedium
    color: VYXTheme.surface
    // No clip: the crop fill mode keeps the image inside, and a clip per tile
    // would split the grid into one draw batch per poster.

    Column {
        objectName: "posterPlaceholder"
        visible: !image.visible
        anchors.centerIn: parent
        width: parent.width - 24
        spacing: 8
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            text: VYXTheme.icons.movie
            size: Math.min(48, poster.width / 3)
            opacity: 0.35
        }
        AppText {
            width: parent.width
            visible: poster.title.length > 0
            text: poster.title
            textStyle: VYXTheme.labelMedium
            opacity: 0.6
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }
    }
    Image {
        id: image
        anchors.fill: parent
        source: ImageCache.source(poster.posterUrl)
        sourceSize.width: Math.ceil(poster.width)
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: true
        visible: status === Image.Ready
    }
    // Rounds the image's corners: a frame whose inner edge is the poster's own
    // rounded outline paints the four corners in the colour behind the tile.
    // It reaches 4 outside (8 + 4 > 8 × √2, so the arc clears each square
    // corner), where it lies on that same colour. One batched rectangle,
    // where a shape or a mask layer per tile costs every new row.
    property color cornerColor: VYXTheme.background
    Rectangle {
        readonly property int reach: 4
        anchors.fill: parent
        anchors.margins: -reach
        visible: image.visible
        radius: VYXTheme.shapeMedium + reach
        color: "transparent"
        border.width: reach
        border.color: poster.cornerColor
    }

    PosterBadge {
        objectName: "ratingBadge"
        visible: poster.showRating
        circle: true
        x: 12; y: 12
        text: poster.rating
    }
    PosterBadge {
        objectName: "qualityBadge"
        visible: poster.showQuality
        anchors.right: parent.right
        anchors.rightMargin: 12
        y: 12
        text: poster.quality
    }
    PosterBadge {
        objectName: "seasonBadge"
        visible: poster.showSeason
        anchors.right: parent.right
        anchors.rightMargin: 12
        y: poster.showQuality ? 58 : 12
        text: poster.season + " / " + poster.series
    }
}
