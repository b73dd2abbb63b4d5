pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vyx
import Vyx.Screens.Playlist

// One stored watch link: poster, title, season/episode/voice line and the
// watched mark. Activation plays it; a long press, the Menu key or "I"
// (the remote's info key) opens the film instead.
AppButtonBase {
    id: row
    property string title: ""
    property string detail: ""
    property string posterUrl: ""
    property string rating: ""
    property bool watched: false
    signal openFilm()

    implicitHeight: layout.implicitHeight + 16
    onPressAndHold: row.openFilm()
    Keys.onReleased: (event) => {
        if ((event.key === Qt.Key_Menu || event.key === Qt.Key_I) && !event.isAutoRepeat) {
            event.accepted = true
            row.openFilm()
        }
    }

    background: Rectangle {
        radius: VYXTheme.shapeMedium
        color: row.hovered ? Qt.lighter(VYXTheme.card, 1.25) : VYXTheme.card
        border.width: 2
        border.color: row.activeFocus ? VYXTheme.textOnSurface : "transparent"
        Behavior on border.color { ColorAnimation { duration: VYXTheme.wideButtonFocusMs } }
    }
    contentItem: Item {
        RowLayout {
            id: layout
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 8
            anchors.rightMargin: 12
            spacing: 16
            MoviePoster {
                Layout.preferredWidth: 72
                Layout.preferredHeight: 108
                posterUrl: row.posterUrl
                rating: row.rating
                cornerColor: VYXTheme.card
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                AppText {
                    Layout.fillWidth: true
                    text: row.title
                    textStyle: VYXTheme.titleMedium
                    elide: Text.ElideRight
                }
                AppText {
                    Layout.fillWidth: true
                    visible: row.detail.length > 0
                    text: row.detail
                    textStyle: VYXTheme.bodySmall
                    opacity: 0.8
                    elide: Text.ElideRight
                }
                AppText {
                    visible: row.watched
                    text: "Просмотрено"
                    textStyle: VYXTheme.labelLarge
                    color: VYXTheme.primary
                }
            }
        }
    }
}
