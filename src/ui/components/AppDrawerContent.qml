pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vyx

// The side drawer of the top-level screens: logo, then the ten items.
// Reports destination numbers through `selected`; the owner routes them.
Rectangle {
    id: content
    property int selectedDestination: 0
    property bool signedIn: false
    property bool premium: false
    signal selected(int destination)
    signal closeRequested()

    color: VYXTheme.background
    implicitWidth: 304

    DrawerMenu { id: menu }

    function _closeDrawerAndSelect(destination) {
        switch (menu.actionFor(destination, content.selectedDestination, content.signedIn)) {
        case DrawerMenu.SuggestLogin:
            content.closeRequested()
            AppDialogs.showSuggestLoginDialog(function(result) {
                if (result === true)
                    content.selected(DrawerDestination.Settings)
            })
            break
        case DrawerMenu.OpenFaq:
            content.closeRequested()
            menu.openFaq()
            break
        case DrawerMenu.Select:
            content.selected(destination)
            content.closeRequested()
            break
        default:
            content.closeRequested()
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            width: parent.width
            topPadding: 16
            bottomPadding: 16

            Item {
                width: column.width
                height: 64
                AppLogo {
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    height: 48
                    premium: content.premium
                }
            }
            AppDivider { width: column.width }
            Item { width: 1; height: 8 }

            Repeater {
                model: menu.items
                delegate: Column {
                    id: entry
                    required property var modelData
                    width: column.width
                    AppDivider {
                        visible: entry.modelData.dividerBefore
                        width: column.width
                        anchors.horizontalCenter: parent.horizontalCenter
                    }
                    Item { visible: entry.modelData.dividerBefore; width: 1; height: 8 }
                    AppButtonBase {
                        id: tile
                        objectName: "drawerItem" + entry.modelData.destination
                        x: 8
                        width: column.width - 16
                        height: 52
                        text: entry.modelData.label
                        onClicked: content._closeDrawerAndSelect(entry.modelData.destination)
                        background: Rectangle {
                            radius: VYXTheme.shapeMedium
                            color: entry.modelData.destination === content.selectedDestination
                                   ? VYXTheme.surfaceContainerHighest
                                   : tile.hovered ? "#14FCFCFF" : "transparent"
                            AppFocusRing { shown: tile.activeFocus }
                        }
                        contentItem: Row {
                            leftPadding: 16
                            spacing: 20
                            AppIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                text: VYXTheme.icons[entry.modelData.icon]
                            }
                            AppText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: entry.modelData.label
                                textStyle: VYXTheme.bodyLarge
                            }
                        }
                    }
                }
            }
        }
    }
}
