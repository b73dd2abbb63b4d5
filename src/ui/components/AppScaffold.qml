pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vyx

// A page: the page background, an optional side drawer and the body with
// margins of 32 / 16 in wide mode and 12 / 8 otherwise. Back closes the
// drawer first, then asks the owner to leave.
AppFocusTrap {
    id: scaffold
    default property alias body: bodyArea.data
    // Layers over the whole page (overlays, splash), above the body.
    property alias overlays: overlayLayer.data
    property Component drawerContent: null
    readonly property bool drawerOpen: drawer.opened || drawer.position > 0
    signal leaveRequested()

    function openDrawer() { drawer.open() }
    function closeDrawer() { drawer.close() }

    onBackRequested: scaffold.leaveRequested()

    Rectangle {
        anchors.fill: parent
        color: VYXTheme.background
    }
    Item {
        id: bodyArea
        anchors.fill: parent
        anchors.leftMargin: VYXTheme.pageMarginH
        anchors.rightMargin: VYXTheme.pageMarginH
        anchors.topMargin: VYXTheme.pageMarginV
        anchors.bottomMargin: VYXTheme.pageMarginV
    }

    Item {
        id: overlayLayer
        anchors.fill: parent
        z: 10
    }

    Drawer {
        id: drawer
        parent: Overlay.overlay
        width: Math.min(304, scaffold.width * 0.85)
        height: scaffold.Window.height
        interactive: scaffold.drawerContent !== null && scaffold.visible
        padding: 0
        background: Rectangle { color: VYXTheme.background }
        Overlay.modal: Rectangle { color: "#99000000" }
        property Item _returnFocus: null
        property bool _built: false
        onAboutToShow: {
            drawer._returnFocus = SpatialFocus.focusedItemOf(scaffold)
            drawerTrap.dialogLevel = AppDialogs.levelOpened()
        }
        onOpened: SpatialFocus.focusFirst(drawerTrap)
        onClosed: {
            if (drawerTrap.dialogLevel > 0)
                AppDialogs.levelClosed()
            drawerTrap.dialogLevel = 0
            SpatialFocus.restoreFocus(drawer._returnFocus)
        }
        contentItem: AppFocusTrap {
            id: drawerTrap
            onBackRequested: drawer.close()
            // Built when first opened: most runs never open the drawer.
            Loader {
                anchors.fill: parent
                active: drawer.visible || drawer._built
                onLoaded: drawer._built = true
                sourceComponent: scaffold.drawerContent
            }
        }
    }
}
