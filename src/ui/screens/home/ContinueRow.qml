pragma ComponentBehavior: Bound
import QtQuick
import Vyx
import Vyx.Screens.Home

// "Продолжить просмотр": one card per unfinished film, poster with a thin
// progress bar and "С1 Э3". Enter resumes; Menu or I offers "Убрать из списка".
Column {
    id: row
    objectName: "continueRow"
    required property ContinueRowModel model
    required property var router
    readonly property alias list: list
    spacing: 8
    bottomPadding: 16

    AppText {
        text: "Продолжить просмотр"
        textStyle: VYXTheme.titleMedium
    }

    ListView {
        id: list
        objectName: "continueList"
        width: row.width
        height: VYXTheme.movieCardHeight(120) - 24
        orientation: ListView.Horizontal
        spacing: 16
        clip: true
        keyNavigationEnabled: false
        boundsBehavior: Flickable.StopAtBounds
        model: row.model

        delegate: FocusScope {
            id: card
            objectName: "continueCard"
            required property int index
            required property string title
            required property string poster
            required property real progress
            required property string partLabel
            property bool menuOpen: false
            width: 120
            height: list.height
            activeFocusOnTab: !menuOpen
            Accessible.role: Accessible.Button
            Accessible.name: title

            onActiveFocusChanged: {
                if (activeFocus)
                    list.positionViewAtIndex(index, ListView.Contain)
                else if (!removeButton.activeFocus)
                    menuOpen = false
            }
            Keys.onPressed: (event) => {
                if (event.isAutoRepeat)
                    return
                if (SpatialFocus.isActivationKey(event.key) && !card.menuOpen) {
                    event.accepted = true
                    row.model.resume(card.index, row.router)
                } else if (event.key === Qt.Key_Menu || event.key === Qt.Key_I) {
                    event.accepted = true
                    card.menuOpen = true
                    removeButton.forceActiveFocus()
                }
            }

            Column {
                width: card.width
                spacing: 6
                MoviePoster {
                    id: posterView
                    width: card.width
                    height: width * 1.5
                    posterUrl: card.poster
                    title: card.title

                    AppFocusRing { shown: card.activeFocus; durationMs: VYXTheme.movieCardFocusMs }
                    AppProgressBar {
                        objectName: "continueProgress"
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.margins: 6
                        height: 3
                        value: card.progress
                    }
                    Rectangle {
                        visible: card.partLabel.length > 0
                        anchors.left: parent.left
                        anchors.top: parent.top
                        anchors.margins: 6
                        width: partText.implicitWidth + 10
                        height: partText.implicitHeight + 4
                        radius: 4
                        color: "#CC000000"
                        AppText {
                            id: partText
                            anchors.centerIn: parent
                            text: card.partLabel
                            textStyle: VYXTheme.labelLarge
                        }
                    }
                    Rectangle {
                        anchors.fill: parent
                        visible: card.menuOpen
                        radius: VYXTheme.shapeMedium
                        color: "#D9000000"
                        AppTextButton {
                            id: removeButton
                            objectName: "continueRemove"
                            anchors.centerIn: parent
                            width: parent.width - 8
                            text: "Убрать из списка"
                            onClicked: {
                                card.menuOpen = false
                                row.model.remove(card.index)
                            }
                            onActiveFocusChanged: if (!activeFocus && !card.activeFocus) card.menuOpen = false
                            Keys.onPressed: (event) => {
                                if (SpatialFocus.isBackKey(event.key)) {
                                    event.accepted = true
                                    card.menuOpen = false
                                    // The scope would hand focus straight back to its last child.
                                    removeButton.focus = false
                                    card.forceActiveFocus()
                                }
                            }
                        }
                    }
                }
                AppText {
                    width: card.width
                    text: card.title
                    textStyle: VYXTheme.bodyMedium
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            TapHandler { onTapped: row.model.resume(card.index, row.router) }
        }
    }
}
