pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vyx

ApplicationWindow {
    id: window
    width: 1280
    height: 800
    minimumWidth: 360
    minimumHeight: 480
    visible: true
    title: VyxApp.title
    color: VYXTheme.background

    Binding { target: VYXTheme; property: "windowWidth"; value: window.width }
    Binding { target: VYXTheme; property: "windowHeight"; value: window.height }

    AppShell {
        anchors.fill: parent
        router: VyxApp.router
        repository: VyxApp.repository
        appViewModel: VyxApp.appViewModel
        preferences: VyxApp.preferences
    }
}
