pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vyx
import Vyx.Screens.Details

// One row of a watch-link list. The info, playlist and download buttons sit
// over the row's right end as its siblings, so Right from the row reaches them.
Item {
    id: item
    required property var viewModel
    required property int list
    required property string key
    required property string type
    required property string label
    required property bool available
    required property bool expanded
    required property string date
    required property string description
    required property bool hasDescription
    required property bool descriptionShown
    required property bool watched
    required property string thumbnail
    required property var lines
    required property string download
    required property int downloadPercent
    // The voice played last time: marked, and focused when its episode opens.
    required property bool remembered
    required property bool seasonDownload

    readonly property bool isEpisode: type === "episode"
    readonly property bool isVoice: type === "voice"
    readonly property bool hasDownload: isVoice && download !== "unavailable"
    readonly property bool hasSeasonDownload: type === "season" && seasonDownload
    readonly property int trailingWidth: (type === "season" ? 36 : 0)
                                         + (hasSeasonDownload ? seasonDownloadButton.width + 12 : 0)
                                         + (isEpisode && hasDescription ? 44 : 0)
                                         + (isEpisode && watched ? 24 : 0)
                                         + (isEpisode && thumbnail !== "" ? thumb.width + 12 : 0)
                                         + (isVoice ? playlistButton.width + 12 : 0)
                                         + (hasDownload ? downloadButton.width + 8 : 0)
    implicitHeight: row.implicitHeight
    Component.onCompleted: {
        if (item.remembered)
            Qt.callLater(function() {
                const from = SpatialFocus.focusedItemOf(item)
                if (from && from.objectName === "urlRow" && row.visible && row.enabled)
                    row.forceActiveFocus()
            })
    }

    function _toggleDescription() {
        if (item.isEpisode)
            item.viewModel.toggleDescription(item.list, item.key)
    }

    AppWideButton {
        id: row
        objectName: "urlRow"
        width: item.width
        enabled: item.available
        implicitHeight: Math.max(48, body.implicitHeight + 24)
        Accessible.name: item.label
        onClicked: item.viewModel.activateRow(item.list, item.key)
        onLongPressed: item._toggleDescription()
        // A remote has no long press: the menu key or "I" shows the description.
        Keys.onPressed: (event) => {
            if (item.isEpisode && (event.key === Qt.Key_Menu || event.key === Qt.Key_I)) {
                event.accepted = true
                item._toggleDescription()
            }
        }

        Row {
            spacing: 12
            Column {
                id: body
                width: row.width - 32 - item.trailingWidth
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                AppText {
                    width: parent.width
                    text: item.remembered ? "✓ " + item.label : item.label
                    textStyle: VYXTheme.bodyMedium
                    wrapMode: item.isEpisode ? Text.Wrap : Text.NoWrap
                    maximumLineCount: item.isEpisode || item.type === "torrent" ? 2 : 1
                    elide: Text.ElideRight
                }
                AppText {
                    visible: item.isEpisode && item.date !== ""
                    text: item.date
                    textStyle: VYXTheme.labelMedium
                    opacity: 0.8
                }
                AppText {
                    objectName: "episodeDescription"
                    visible: item.isEpisode && item.descriptionShown
                    width: parent.width
                    text: item.description
                    textStyle: VYXTheme.bodySmall
                    wrapMode: Text.Wrap
                }
                Repeater {
                    model: item.type === "torrent" ? item.lines : []
                    delegate: AppText {
                        required property string modelData
                        width: body.width
                        text: modelData
                        textStyle: VYXTheme.labelMedium
                        opacity: 0.8
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }

    Row {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: row.verticalCenter
        spacing: 12
        AppIconButton {
            objectName: "infoButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: item.isEpisode && item.hasDescription
            glyph: DetailsIcons.info
            tooltip: "Показать информацию"
            iconSize: 20
            onClicked: item._toggleDescription()
        }
        AppIcon {
            objectName: "watchedMark"
            anchors.verticalCenter: parent.verticalCenter
            visible: item.isEpisode && item.watched
            text: DetailsIcons.checkCircle
            size: 16
        }
        Item {
            id: thumb
            anchors.verticalCenter: parent.verticalCenter
            visible: item.isEpisode && item.thumbnail !== ""
            height: 64
            // A missing or broken picture keeps its place, so the rows stay aligned.
            width: picture.status === Image.Ready ? Math.min(120, Math.round(64 * picture.implicitWidth / Math.max(1, picture.implicitHeight))) : 114
            Rectangle {
                anchors.fill: parent
                visible: picture.status !== Image.Ready
                color: VYXTheme.surfaceContainerHighest
                AppIcon {
                    anchors.centerIn: parent
                    text: VYXTheme.icons.movie
                    opacity: 0.6
                }
            }
            Image {
                id: picture
                anchors.fill: parent
                source: thumb.visible ? ImageCache.source(item.thumbnail) : ""
                sourceSize.height: 128
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                clip: true
                visible: status === Image.Ready
            }
        }
        AppIconButton {
            id: seasonDownloadButton
            objectName: "seasonDownloadButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: item.hasSeasonDownload
            glyph: DetailsIcons.download
            tooltip: "Скачать сезон"
            iconSize: 22
            onClicked: item.viewModel.downloadSeasonRow(item.key)
        }
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: item.type === "season"
            text: item.expanded ? DetailsIcons.expandLess : DetailsIcons.expandMore
            opacity: 0.8
        }
        DownloadControl {
            id: downloadButton
            anchors.verticalCenter: parent.verticalCenter
            visible: item.hasDownload
            state_: item.download
            percent: item.downloadPercent
            onClicked: item.viewModel.downloadRow(item.key)
        }
        AppIconButton {
            id: playlistButton
            objectName: "playlistButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: item.isVoice
            glyph: DetailsIcons.playlistAdd
            tooltip: "В плейлист"
            iconSize: 22
            onClicked: item.viewModel.addRowToPlaylist(item.key)
        }
    }
}
