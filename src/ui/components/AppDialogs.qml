pragma Singleton
import QtQuick

// Shows the shared dialogs and transient messages from anywhere; the window
// (Main.qml) installs itself as host. Results arrive through `done`.
QtObject {
    property Item host: null
    // Dialogs, overlays and drawers open now; each takes the next level.
    property int openLevels: 0

    function showAppMessageDialog(message, done) {
        return host ? host.showAppMessageDialog(message, done) : null
    }
    function showAppLoadingDialog() {
        return host ? host.showAppLoadingDialog() : null
    }
    function showSuggestLoginDialog(done) {
        return host ? host.showSuggestLoginDialog(done) : null
    }
    function showUpdateDialog(changelog, onSkip, done) {
        return host ? host.showUpdateDialog(changelog, onSkip, done) : null
    }
    // Transient message at the bottom of the window (3 or 4 seconds).
    function showSnackBar(message, durationMs) {
        if (host)
            host.showSnackBar(message, durationMs)
    }

    // Opens a screen's own dialog (an AppDialog component) under parent;
    // when it finishes, the focus goes back to where it was (or, when that
    // item is gone, settles on the page), then done gets the result and the
    // dialog is destroyed.
    function open(component, parent, props, done) {
        return host ? host.openOwn(component, parent, props, done) : null
    }

    // Called by every dialog-like layer as it opens and closes.
    function levelOpened() {
        openLevels += 1
        return openLevels
    }
    function levelClosed() {
        openLevels = Math.max(0, openLevels - 1)
    }
    // The dialog level of the layer that holds the item (0: the page).
    function levelOf(item) {
        for (let p = item; p; p = p.parent) {
            if (p.focusTrap === true && p.dialogLevel > 0)
                return p.dialogLevel
        }
        return 0
    }
}
