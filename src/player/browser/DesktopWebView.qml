import QtQuick
import QtQuick.Controls
import QtWebEngine
import Vyx.Browser

// The embedded browser as screens use it: a loading indicator until the
// browser is ready, then the page.
Item {
    id: root

    property string url: ""
    property var blockedDomains: []
    property var blockedUrls: []
    property bool fullscreenBridge: false
    readonly property bool browserReady: host.browserReady
    readonly property var handle: host.handle

    signal htmlFullscreenChanged(bool value)
    signal controllerReady(var handle)
    signal downloadOffer(var offer)

    function runScript(id, script) {
        web.runJavaScript(script, function (result) {
            host.reportScriptResult(id, JSON.stringify(result === undefined ? null : result))
        })
    }

    function addScript(name, source, subFrames) {
        const script = WebEngine.script()
        script.name = name
        script.sourceCode = source
        script.injectionPoint = WebEngineScript.DocumentCreation
        script.worldId = WebEngineScript.MainWorld
        script.runsOnSubFrames = subFrames
        web.userScripts.insert(script)
    }

    Rectangle {
        anchors.fill: parent
        color: "#19222D"
    }

    WebEngineView {
        id: web
        anchors.fill: parent
        visible: host.browserReady
        smooth: false
        profile: BrowserEnvironment.profile
        backgroundColor: "#19222D"
        webChannel: host.channel
        settings.playbackRequiresUserGesture: false
        settings.fullScreenSupportEnabled: true
        settings.javascriptCanOpenWindows: true

        onUrlChanged: host.reportUrl(web.url)
        onLoadingChanged: function (info) { host.reportLoading(info.status) }
        onFullScreenRequested: function (request) {
            request.accept()
            host.reportFullScreen(request.toggleOn)
        }
        // A refused top-level address never replaces the page.
        onNavigationRequested: function (request) {
            if (request.isMainFrame && host.refusesAddress(request.url))
                request.action = WebEngineNavigationRequest.IgnoreRequest
        }
        // A page's new window opens nothing here: a pop-up would take the
        // player (and its message bridge) to another site.
        onNewWindowRequested: function (request) {
            host.handleNewWindow(request.requestedUrl, request.userInitiated)
        }
        onCertificateError: function (error) {
            if (host.trustsCertificate(error))
                error.acceptCertificate()
            else
                error.rejectCertificate()
        }
    }

    Connections {
        target: BrowserEnvironment.profile
        function onDownloadRequested(download) {
            if (download.view === web)
                host.reportDownload(download)
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: !host.browserReady
        running: visible
        palette.dark: "#FC2A30"
    }

    DesktopWebViewHost {
        id: host
        webView: web
        page: root
        url: root.url
        blockedDomains: root.blockedDomains
        blockedUrls: root.blockedUrls
        fullscreenBridge: root.fullscreenBridge
        onHtmlFullscreenChanged: value => root.htmlFullscreenChanged(value)
        onControllerReady: handle => root.controllerReady(handle)
        onDownloadOffer: offer => root.downloadOffer(offer)
    }
}
