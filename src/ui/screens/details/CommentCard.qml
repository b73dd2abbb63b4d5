pragma ComponentBehavior: Bound
import QtQuick
import Vyx
import Vyx.Screens.Details

// One comment: its text, the author and the date.
Rectangle {
    id: card
    property string text: ""
    property string autor: ""
    property string date: ""
    radius: VYXTheme.shapeMedium
    color: VYXTheme.surface
    implicitHeight: column.implicitHeight + 32

    Column {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: 8
        AppText {
            width: parent.width
            text: card.text
            textStyle: VYXTheme.bodyLarge
            wrapMode: Text.Wrap
        }
        AppText {
            width: parent.width
            text: card.autor
            textStyle: VYXTheme.bodyMedium
            elide: Text.ElideRight
        }
        AppText {
            width: parent.width
            text: card.date
            textStyle: VYXTheme.labelMedium
            opacity: 0.8
        }
    }
}
