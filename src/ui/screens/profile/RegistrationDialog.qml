pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vyx
import Vyx.Screens.Profile

// The service's registration: its QR picture and a link to open in the
// system's browser; the user then signs in with the key obtained there.
AppDialog {
    id: dialog
    property string qrpic: ""
    property string qrlink: ""
    // Opens the link; true when it went to the browser.
    property var openLink: function(address) { return false }
    title: "Регистрация"

    Rectangle {
        Layout.alignment: Qt.AlignHCenter
        visible: dialog.qrpic.length > 0
        implicitWidth: 200
        implicitHeight: 200
        radius: VYXTheme.shapeMedium
        color: VYXTheme.qrBackground
        Image {
            objectName: "qrImage"
            anchors.fill: parent
            anchors.margins: 8
            source: ImageCache.source(dialog.qrpic)
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            smooth: false
        }
    }
    AppTextButton {
        objectName: "openLinkButton"
        Layout.alignment: Qt.AlignHCenter
        text: "Открыть ссылку"
        onClicked: dialog.openLink(dialog.qrlink)
    }
    buttons: [
        AppTextButton { objectName: "registrationOk"; text: "Ок"; onClicked: dialog.finish(true) }
    ]
}
