pragma ComponentBehavior: Bound
import QtQuick
import Vyx

// Lives once in the window; builds the shared dialogs on demand.
Item {
    id: host
    anchors.fill: parent
    z: 1000
    readonly property alias snackBar: snack
    // The dialogs that are open now (tests and Back handling look at it).
    property int openDialogs: 0

    Component { id: messageComponent; AppMessageDialog {} }
    Component { id: loadingComponent; AppLoadingDialog {} }
    Component { id: suggestComponent; SuggestLoginDialog {} }
    Component { id: updateComponent; UpdateDialog {} }

    function _open(component, props, done) {
        const dialog = component.createObject(host, props)
        host.openDialogs += 1
        dialog.finished.connect(function(result) {
            host.openDialogs -= 1
            if (done)
                done(result)
            dialog.destroy()
        })
        dialog.open()
        return dialog
    }

    // A screen's own dialog (AppDialogs.open): the focus goes back first.
    function openOwn(component, parent, props, done) {
        const dialog = component.createObject(parent, props || {})
        const back = SpatialFocus.focusedItemOf(parent)
        dialog.finished.connect(function(result) {
            SpatialFocus.restoreFocus(back)
            if (done)
                done(result)
            dialog.destroy()
        })
        dialog.open()
        return dialog
    }

    function showAppMessageDialog(message, done) {
        return _open(messageComponent, { message: message }, done)
    }
    function showAppLoadingDialog() {
        const dialog = loadingComponent.createObject(host)
        dialog.closed.connect(function() { dialog.destroy() })
        dialog.open()
        return dialog
    }
    function showSuggestLoginDialog(done) {
        return _open(suggestComponent, {}, done)
    }
    function showUpdateDialog(changelog, onSkip, done) {
        const dialog = _open(updateComponent, { changelog: changelog || "", canSkip: !!onSkip }, done)
        if (onSkip)
            dialog.skipped.connect(onSkip)
        return dialog
    }
    function showSnackBar(message, durationMs) {
        snack.show(message, durationMs)
    }

    AppSnackBar { id: snack; objectName: "snackBar" }
}
