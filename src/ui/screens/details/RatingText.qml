pragma ComponentBehavior: Bound
import QtQuick
import Vyx
import Vyx.Screens.Details

// A rating source's mark, its value and, under it, the number of votes.
Row {
    id: rating
    property string icon: ""
    property string value: ""
    property string votes: ""
    spacing: 8

    Image {
        anchors.verticalCenter: parent.verticalCenter
        width: 28
        height: 28
        sourceSize: Qt.size(56, 56)
        source: rating.icon !== "" ? Qt.resolvedUrl(rating.icon) : ""
    }
    Column {
        anchors.verticalCenter: parent.verticalCenter
        AppText {
            text: rating.value
            textStyle: VYXTheme.bodySmall
        }
        AppText {
            visible: rating.votes !== ""
            text: "/" + rating.votes
            textStyle: VYXTheme.labelSmall
            opacity: 0.75
        }
    }
}
