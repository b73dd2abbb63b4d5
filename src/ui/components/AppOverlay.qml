pragma ComponentBehavior: Bound
import QtQuick
import Vyx

// A dialog drawn inside a page (the filter and search dialogs): a scrim over
// the whole page and, at its centre, a panel with a title and a close button
// over the content. Back, the close button and a click outside the panel all
// ask to close it without an answer (closeRequested); the owner decides.
// Focus goes back to where it was when the overlay closes.
AppFocusTrap {
    id: overlay
    property bool shown: false
    property string title: ""
    default property alias content: body.data
    // Height the content wants (its first child's implicit height unless
    // set); the panel shrinks it to the window.
    property real contentHeight: body.children.length > 0 ? body.children[0].implicitHeight : 0
    readonly property real contentWidth: body.width
    readonly property real maxContentHeight: Math.max(0, overlay.height - 2 * VYXTheme.pageMarginV
                                                         - header.height - 3 * panel.padding)
    signal closeRequested()

    anchors.fill: parent
    // Set with `shown` (below), before focus moves in.
    visible: false
    onBackRequested: overlay.closeRequested()

    // The last focus outside the overlay before it opened: where to come
    // back to (dialogs opened from the overlay do not count).
    property Item _returnFocus: null
    Connections {
        target: overlay.Window.window
        function onActiveFocusItemChanged() {
            const item = overlay.Window.activeFocusItem
            if (item && !overlay.shown && !SpatialFocus.holds(overlay, item) && item !== overlay)
                overlay._returnFocus = item
        }
    }
    onShownChanged: {
        overlay.visible = overlay.shown
        if (overlay.shown) {
            overlay.dialogLevel = AppDialogs.levelOpened()
            overlay.forceActiveFocus()
            // Content that takes no focus itself: its first stop.
            if (overlay.Window.activeFocusItem === overlay)
                SpatialFocus.focusFirst(body)
        } else {
            if (overlay.dialogLevel > 0)
                AppDialogs.levelClosed()
            overlay.dialogLevel = 0
            SpatialFocus.restoreFocus(overlay._returnFocus)
        }
    }
    Component.onCompleted: if (overlay.shown) overlay.shownChanged()
    Component.onDestruction: if (overlay.dialogLevel > 0) AppDialogs.levelClosed()

    Rectangle { anchors.fill: parent; color: VYXTheme.overlayScrim }
    MouseArea {
        objectName: "overlayOutside"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onClicked: overlay.closeRequested()
        onWheel: (wheel) => wheel.accepted = true
    }

    Rectangle {
        id: panel
        objectName: "overlayPanel"
        readonly property int padding: 16
        anchors.centerIn: parent
        width: VYXTheme.isWideMode ? Math.min(VYXTheme.dialogMaxWidth + 2 * padding, overlay.width - 2 * VYXTheme.pageMarginH)
                                   : overlay.width - 2 * VYXTheme.pageMarginH
        height: header.height + padding * 3 + Math.min(overlay.contentHeight, overlay.maxContentHeight)
        radius: VYXTheme.shapeMedium
        color: VYXTheme.background
        border.width: 1
        border.color: "#14FCFCFF"

        // Clicks on the panel stay on it.
        MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons }

        Item {
            id: header
            x: panel.padding
            y: panel.padding
            width: panel.width - 2 * panel.padding
            height: 40
            AppText {
                anchors.left: parent.left
                anchors.right: closeButton.left
                anchors.verticalCenter: parent.verticalCenter
                text: overlay.title
                textStyle: VYXTheme.titleMedium
                elide: Text.ElideRight
            }
            AppIconButton {
                id: closeButton
                objectName: "overlayClose"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                glyph: VYXTheme.icons.close
                tooltip: "Закрыть"
                onClicked: overlay.closeRequested()
            }
        }
        Item {
            id: body
            x: panel.padding
            y: header.y + header.height + panel.padding
            width: panel.width - 2 * panel.padding
            height: Math.min(overlay.contentHeight, overlay.maxContentHeight)
        }
    }
}
