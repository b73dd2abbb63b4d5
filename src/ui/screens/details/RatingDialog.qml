pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vyx
import Vyx.Screens.Details

// "Оцените фильм": a whole number from 1 to 10; Left and Right move it.
AppDialog {
    id: dialog
    objectName: "ratingDialog"
    title: "Оцените фильм"
    property int value: 5

    AppText {
        objectName: "ratingValue"
        Layout.alignment: Qt.AlignHCenter
        text: dialog.value + " / 10"
        textStyle: VYXTheme.titleMedium
    }
    Slider {
        id: slider
        objectName: "ratingSlider"
        Layout.fillWidth: true
        from: 1
        to: 10
        stepSize: 1
        snapMode: Slider.SnapAlways
        value: 5
        focusPolicy: Qt.StrongFocus
        activeFocusOnTab: true
        onMoved: dialog.value = Math.round(slider.value)
        onValueChanged: dialog.value = Math.round(slider.value)

        background: Rectangle {
            x: slider.leftPadding
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: slider.availableWidth
            height: 4
            radius: 2
            color: VYXTheme.surfaceContainerHighest
            Rectangle {
                width: slider.visualPosition * parent.width
                height: parent.height
                radius: 2
                color: VYXTheme.primary
            }
            Repeater {
                model: 10
                delegate: Rectangle {
                    required property int index
                    x: index / 9 * (slider.availableWidth - 4)
                    y: -1
                    width: 4
                    height: 6
                    radius: 2
                    color: VYXTheme.textOnSurface
                    opacity: 0.4
                }
            }
        }
        handle: Rectangle {
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: 20
            height: 20
            radius: 10
            color: VYXTheme.primary
            border.width: slider.activeFocus ? 3 : 0
            border.color: VYXTheme.textOnSurface
        }
    }
    // The slider is laid out after the dialog opens: name it as the start.
    onOpened: slider.forceActiveFocus()
    buttons: [
        AppTextButton { objectName: "cancelButton"; text: "Отмена"; onClicked: dialog.finish(undefined) },
        AppTextButton { objectName: "doneButton"; text: "Готово"; onClicked: dialog.finish(dialog.value) }
    ]
}
