pragma ComponentBehavior: Bound
import QtQuick
import Vyx

// Shown for a location without a screen in this build: a way back only.
AppScaffold {
    id: page
    required property var entry
    required property var shell  // AppShell: a typed one would make the shell and this fallback depend on each other
    onLeaveRequested: page.shell.leave()

    AppTopBar {
        width: parent.width
        title: page.entry.found ? "" : "Страница не найдена"
        subtitle: page.entry.location
        canGoBack: page.shell.router ? page.shell.router.canGoBack : false
        onBackClicked: page.shell.leave()
    }
}
