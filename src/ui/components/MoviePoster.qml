pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Vyx

// Poster box (2:3, radius 8) with the rating, quality and season/series
// badges. The surface fill shows while loading, on error and without an address.
Rectangle {
    id: poster
    property string posterUrl: ""
    property string rating: ""
    property string quality: ""
    property string season: ""
    property string series: ""

    readonly property bool showRating: rating.length > 0 && rating !== "null"
    readonly property bool showQuality: quality.length > 0
    readonly property bool showSeason: season.length > 0 && series.length > 0

    implicitWidth: 144
    implicitHeight: width * 1.5
    radius: VYXTheme.shapeMedium
    color: VYXTheme.surface
    clip: true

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
    // Rounds the image's corners by painting the outside of each 8 arc in
    // the colour behind the tile (cheaper than a mask layer per tile).
    property color cornerColor: VYXTheme.background
    Shape {
        id: corners
        anchors.fill: parent
        visible: image.visible
        readonly property real r: VYXTheme.shapeMedium
        readonly property real w: poster.width
        readonly property real h: poster.height
        ShapePath {
            strokeWidth: -1
            fillColor: poster.cornerColor
            startX: 0; startY: 0
            PathLine { x: corners.r; y: 0 }
            PathArc { x: 0; y: corners.r; radiusX: corners.r; radiusY: corners.r; direction: PathArc.Counterclockwise }
            PathLine { x: 0; y: 0 }
            PathMove { x: corners.w; y: 0 }
            PathLine { x: corners.w; y: corners.r }
            PathArc { x: corners.w - corners.r; y: 0; radiusX: corners.r; radiusY: corners.r; direction: PathArc.Counterclockwise }
            PathLine { x: corners.w; y: 0 }
            PathMove { x: corners.w; y: corners.h }
            PathLine { x: corners.w - corners.r; y: corners.h }
            PathArc { x: corners.w; y: corners.h - corners.r; radiusX: corners.r; radiusY: corners.r; direction: PathArc.Counterclockwise }
            PathLine { x: corners.w; y: corners.h }
            PathMove { x: 0; y: corners.h }
            PathLine { x: 0; y: corners.h - corners.r }
            PathArc { x: corners.r; y: corners.h; radiusX: corners.r; radiusY: corners.r; direction: PathArc.Counterclockwise }
            PathLine { x: 0; y: corners.h }
        }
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
