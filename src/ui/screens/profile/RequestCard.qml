pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vyx
import Vyx.Screens.Profile

// One sent request: approval mark, film title, text and date. Every card is
// a focus stop so the keyboard can scroll through the list; only a request
// that names a film reacts to activation (the owner opens the film).
AppButtonBase {
    id: card
    property bool approved: false
    property string title: ""
    property string requestText: ""
    property string date: ""
    property bool openable: false
    width: parent ? parent.width : implicitWidth
    implicitHeight: layout.implicitHeight + 24

    background: Rectangle {
        radius: VYXTheme.shapeMedium
        color: card.hovered ? Qt.lighter(VYXTheme.card, 1.25) : VYXTheme.card
        border.width: 2
        border.color: card.activeFocus ? VYXTheme.textOnSurface : "transparent"
    }
    contentItem: Item {
        ColumnLayout {
            id: layout
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: 12
            spacing: 6
            RowLayout {
                spacing: 8
                AppIcon {
                    size: 20
                    text: card.approved ? "\ue86c" : "\ue5cd"
                    color: card.approved ? VYXTheme.approved : VYXTheme.refused
                }
                AppText {
                    Layout.fillWidth: true
                    visible: card.title.length > 0
                    text: card.title
                    textStyle: VYXTheme.titleSmall
                    elide: Text.ElideRight
                }
            }
            AppText {
                Layout.fillWidth: true
                text: card.requestText
                textStyle: VYXTheme.bodySmall
                wrapMode: Text.Wrap
            }
            AppText {
                Layout.fillWidth: true
                text: card.date
                textStyle: VYXTheme.labelMedium
                opacity: 0.6
            }
        }
    }
}
