pragma ComponentBehavior: Bound
import QtQuick
import Vyx

// The vector logo in a 16:9 box of the given height.
Image {
    property bool premium: false
    height: 48
    width: height * 16 / 9
    source: premium ? "qrc:/Vyx/assets/branding/logo_premium.svg" : "qrc:/Vyx/assets/branding/logo.svg"
    sourceSize.width: width * 2
    sourceSize.height: height * 2
    fillMode: Image.PreserveAspectFit
    Accessible.role: Accessible.Graphic
    Accessible.name: "VYX"
}
