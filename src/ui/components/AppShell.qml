pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vyx

// The window's content: a StackView that mirrors the router's stack
// ("go" replaces, "push" pushes, Back pops), the shared dialogs and the
// transient messages. Screens get the shared objects and callbacks here.
Item {
    id: shell
    // The shared objects, typed; screens bind their controllers to these.
    property AppRouter router: null
    property MainRepository repository: null
    property AppViewModel appViewModel: null
    property Preferences preferences: null
    property MovieDownloadManager downloadManager: null
    property TvReminders reminders: null
    readonly property alias stack: stack
    readonly property alias dialogHost: dialogHost

    // Screens are loaded by address (ScreenRegistry, next to the route
    // table) so that one screen that fails to load cannot take the shell
    // down; routes without a built screen show the not-built page and
    // their drawer entries do nothing.
    function componentFor(entry) {
        const url = ScreenRegistry.urlFor(entry.screen)
        return url.toString() !== "" ? url : notBuilt
    }
    function hasScreenForDrawer(code) {
        return ScreenRegistry.hasScreenForDrawer(code)
    }
    function navigateDrawer(code) {
        if (shell.router && shell.hasScreenForDrawer(code))
            shell.router.navigateAppDrawerDestination(code)
    }
    function leave() {
        if (shell.router && shell.router.canGoBack)
            shell.router.back()
    }
    function _props(entry) {
        return { entry: entry, shell: shell }
    }
    function _rebuild() {
        stack.clear(StackView.Immediate)
        if (!shell.router)
            return
        const entries = shell.router.entries
        for (let i = 0; i < entries.length; ++i)
            stack.push(shell.componentFor(entries[i]), shell._props(entries[i]), StackView.Immediate)
    }

    // The router is bound at creation, before completion: build the stack
    // once then, and again only when a different router arrives later.
    property bool _completed: false
    Component.onCompleted: {
        AppDialogs.host = dialogHost
        shell._completed = true
        shell._rebuild()
        shell._showStartNotice()
    }
    // Said once, over whatever screen the window opens on.
    function _showStartNotice() {
        if (shell.appViewModel && shell.appViewModel.startNotice !== "") {
            dialogHost.showSnackBar(shell.appViewModel.startNotice, 10000)
            shell.appViewModel.clearStartNotice()
        }
    }
    onRouterChanged: if (shell._completed) shell._rebuild()

    Connections {
        target: shell.router
        function onPushed(entry) { stack.push(shell.componentFor(entry), shell._props(entry), StackView.Immediate) }
        function onPopped() {
            if (stack.depth > 1)
                stack.pop(stack.get(stack.depth - 2), StackView.Immediate)
        }
        function onReplaced(entry) {
            stack.clear(StackView.Immediate)
            stack.push(shell.componentFor(entry), shell._props(entry), StackView.Immediate)
        }
    }

    StackView {
        id: stack
        anchors.fill: parent
        focus: true
        onCurrentItemChanged: if (currentItem) currentItem.forceActiveFocus()
    }

    Component { id: notBuilt; NotBuiltScreen {} }

    AppDialogHost { id: dialogHost }

    ReminderNotice { reminders: shell.reminders }
}
