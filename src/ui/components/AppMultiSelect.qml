pragma ComponentBehavior: Bound
import QtQuick
import Vyx

// A white text button "title (n)" that opens the multi-choice dialog; its
// answer (a new list of flags) goes to `changed`; a dismissal changes nothing.
AppTextButton {
    id: select
    property string title: ""
    property var items: []
    property var flags: []
    property bool wide: VYXTheme.isWideMode
    signal changed(var flags)
    white: true
    text: title + " (" + flags.filter(f => f).length + ")"

    Component { id: dialogComponent; MultiSelectDialog {} }

    onClicked: {
        const dialog = dialogComponent.createObject(select, {
            title: select.title, items: select.items, flags: select.flags, wide: select.wide })
        dialog.finished.connect(function(result) {
            if (result !== undefined)
                select.changed(result)
            dialog.destroy()
            select.forceActiveFocus()
        })
        dialog.open()
    }
}
