pragma Singleton
import QtQuick

// Shows the shared dialogs and transient messages from anywhere; the window
// (Main.qml) installs itself as host. Results arrive through `done`.
QtObject {
    property Item host: null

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
}
