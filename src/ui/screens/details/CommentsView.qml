pragma ComponentBehavior: Bound
import QtQuick
import Vyx
import Vyx.Screens.Details

// The "Комментарии" tab: the button that opens "Новый комментарий", then
// the comments, newest first; three cards a row in wide mode.
Column {
    id: view
    property bool wide: true
    property var comments: []
    signal addRequested()
    spacing: 16

    readonly property int columns: wide ? 3 : 1

    AppButtonPrimary {
        objectName: "addCommentButton"
        anchors.horizontalCenter: parent.horizontalCenter
        width: view.wide ? view.width * 0.6 : view.width
        text: "Оставить отзыв"
        onClicked: view.addRequested()
    }
    AppText {
        visible: view.comments.length === 0
        width: view.width
        horizontalAlignment: Text.AlignHCenter
        text: "Пока здесь нет отзывов"
        textStyle: VYXTheme.bodyLarge
    }
    Repeater {
        model: Math.ceil(view.comments.length / view.columns)
        delegate: Row {
            id: cardRow
            required property int index
            readonly property real cellWidth: (view.width - 12 * (view.columns - 1)) / view.columns
            // Cards of a row share the tallest one's height.
            property real cellHeight: 0
            spacing: 12
            Repeater {
                model: view.columns
                delegate: Item {
                    id: cell
                    required property int index
                    readonly property var comment: view.comments[cardRow.index * view.columns + index]
                    width: cardRow.cellWidth
                    height: cardRow.cellHeight
                    CommentCard {
                        id: card
                        visible: cell.comment !== undefined
                        width: parent.width
                        height: parent.height
                        text: cell.comment ? cell.comment.text : ""
                        autor: cell.comment ? cell.comment.autor : ""
                        date: cell.comment ? cell.comment.date : ""
                        onImplicitHeightChanged: cardRow.fit()
                        Component.onCompleted: cardRow.fit()
                    }
                }
            }
            function fit() {
                let h = 0
                for (let i = 0; i < cardRow.children.length; ++i) {
                    const c = cardRow.children[i]
                    if (c.comment !== undefined && c.children.length > 0)
                        h = Math.max(h, c.children[0].implicitHeight)
                }
                cardRow.cellHeight = h
            }
        }
    }
}
