pragma ComponentBehavior: Bound
import QtQuick
import Vyx
import Vyx.Screens.Details

// One watch-link list: its rows 8 apart, open seasons and episodes showing
// their rows under them, indented 32 per level.
Column {
    id: urlsView
    required property var viewModel
    required property int list
    required property var rows
    spacing: 8

    Repeater {
        model: urlsView.rows
        // Rows that open are placed at once: an arrow key pressed before the
        // next frame must find them where they will show.
        onItemAdded: urlsView.forceLayout()
        onItemRemoved: urlsView.forceLayout()
        delegate: MovieUrlItemView {
            required property int depth
            x: 32 * depth
            width: urlsView.width - 32 * depth
            viewModel: urlsView.viewModel
            list: urlsView.list
        }
    }
}
