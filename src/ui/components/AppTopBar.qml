pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vyx

// Back button, title (and optional subtitle) and the actions at the right.
RowLayout {
    id: bar
    property string title: ""
    property string subtitle: ""
    property bool canGoBack: true
    default property alias actions: actionRow.data
    signal backClicked()
    spacing: 8

    AppIconButton {
        objectName: "backButton"
        glyph: VYXTheme.icons.arrowBack
        tooltip: "Назад"
        enabled: bar.canGoBack
        onClicked: bar.backClicked()
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        AppText {
            Layout.fillWidth: true
            text: bar.title
            textStyle: VYXTheme.titleMedium
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        AppText {
            Layout.fillWidth: true
            visible: bar.subtitle.length > 0
            text: bar.subtitle
            textStyle: VYXTheme.titleSmall
            opacity: 0.8
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
    Row {
        id: actionRow
        spacing: 4
    }
}
