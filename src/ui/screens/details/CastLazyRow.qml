pragma ComponentBehavior: Bound
import QtQuick
import Vyx
import Vyx.Screens.Details

// A titled horizontal row of people; choosing one opens their page.
Column {
    id: section
    property string title: ""
    property var people: []
    property bool showRoles: false
    signal personChosen(int id)
    // The cards, for moving between rows.
    readonly property alias cardRow: row
    spacing: 8
    visible: people.length > 0

    AppText {
        text: section.title
        textStyle: VYXTheme.titleMedium
    }
    AppScrollPage {
        id: strip
        orientation: Qt.Horizontal
        revealMarginBefore: 0
        revealMarginAfter: 0
        width: section.width
        height: section.showRoles ? 200 : 180
        contentWidth: row.width

        Row {
            id: row
            spacing: 8
            Repeater {
                model: section.people
                delegate: AppButtonBase {
                    id: card
                    required property var modelData
                    objectName: "personCard"
                    width: 120
                    height: strip.height
                    Accessible.name: modelData.name
                    onClicked: section.personChosen(card.modelData.id)

                    background: Rectangle {
                        radius: VYXTheme.shapeMedium
                        color: card.hovered ? Qt.lighter(VYXTheme.background, 1.2) : VYXTheme.background
                        AppFocusRing { shown: card.activeFocus }
                    }
                    contentItem: Column {
                        topPadding: 12
                        spacing: 8
                        Item {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 88
                            height: 88
                            clip: true
                            Rectangle {
                                anchors.fill: parent
                                radius: width / 2
                                color: VYXTheme.imagePlaceholder
                                AppIcon {
                                    anchors.centerIn: parent
                                    text: DetailsIcons.person
                                    size: 44
                                    visible: photo.status !== Image.Ready
                                }
                            }
                            Image {
                                id: photo
                                anchors.fill: parent
                                source: card.modelData.poster ? ImageCache.source(card.modelData.poster) : ""
                                sourceSize.width: 176
                                fillMode: Image.PreserveAspectCrop
                                asynchronous: true
                                visible: status === Image.Ready
                            }
                            // Rounds the photo: a ring in the card's colour covers its corners.
                            Rectangle {
                                visible: photo.visible
                                anchors.centerIn: parent
                                width: parent.width + 2 * 20
                                height: width
                                radius: width / 2
                                color: "transparent"
                                border.width: 20
                                border.color: card.hovered ? Qt.lighter(VYXTheme.background, 1.2) : VYXTheme.background
                            }
                        }
                        AppText {
                            width: 112
                            anchors.horizontalCenter: parent.horizontalCenter
                            horizontalAlignment: Text.AlignHCenter
                            text: card.modelData.name
                            textStyle: VYXTheme.bodySmall
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        AppText {
                            width: 112
                            anchors.horizontalCenter: parent.horizontalCenter
                            horizontalAlignment: Text.AlignHCenter
                            visible: section.showRoles && (card.modelData.role || "") !== ""
                            text: card.modelData.role || ""
                            textStyle: VYXTheme.labelMedium
                            opacity: 0.5
                            elide: Text.ElideRight
                        }
                    }
                }
            }
        }
    }
}
