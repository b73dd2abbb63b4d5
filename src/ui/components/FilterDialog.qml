pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vyx

// The filter form. Works on copies of the view model's values; nothing
// reaches the view model before "Применить".
Flickable {
    id: dialog
    required property var viewModel
    signal closeRequested()

    property string _minYear: viewModel.yearFrom
    property string _maxYear: viewModel.yearTo
    property string _minRating: viewModel.minRating
    property var _genres: viewModel.genres.slice()
    property var _countries: viewModel.countries.slice()
    property bool _hideTelesync: viewModel.hideTelesync
    property bool _hideFunDubbing: viewModel.hideFunDubbing

    function apply() {
        dialog.viewModel.applyFilter(dialog._countries, dialog._genres, dialog._hideFunDubbing,
                                     dialog._hideTelesync, maxYear.text.trim(), rating.text.trim(),
                                     minYear.text.trim())
        dialog.closeRequested()
    }

    implicitWidth: 400
    implicitHeight: column.implicitHeight
    contentHeight: column.implicitHeight
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    Component.onCompleted: minYear.forceActiveFocus()

    Column {
        id: column
        width: dialog.width
        spacing: 16

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16
            AppTextField {
                id: minYear
                objectName: "yearFrom"
                width: 72
                label: "Год (от)"
                text: dialog._minYear
                maximumLength: 4
                validator: RegularExpressionValidator { regularExpression: /[0-9]{0,4}/ }
                inputMethodHints: Qt.ImhDigitsOnly
            }
            AppTextField {
                id: maxYear
                objectName: "yearTo"
                width: 72
                label: "Год (до)"
                text: dialog._maxYear
                maximumLength: 4
                validator: RegularExpressionValidator { regularExpression: /[0-9]{0,4}/ }
                inputMethodHints: Qt.ImhDigitsOnly
            }
        }
        AppMultiSelect {
            objectName: "genresSelect"
            anchors.horizontalCenter: parent.horizontalCenter
            title: "Выберите жанры"
            items: dialog.viewModel.genreNames
            flags: dialog._genres
            onChanged: (flags) => dialog._genres = flags
        }
        AppMultiSelect {
            objectName: "countriesSelect"
            anchors.horizontalCenter: parent.horizontalCenter
            title: "Выберите страны"
            items: dialog.viewModel.countryNames
            flags: dialog._countries
            onChanged: (flags) => dialog._countries = flags
        }
        AppTextField {
            id: rating
            objectName: "minRating"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(280, column.width)
            label: "Мин. рейтинг"
            text: dialog._minRating
            maximumLength: 4
            inputMethodHints: Qt.ImhFormattedNumbersOnly
        }
        LabeledSwitch {
            objectName: "hideTelesync"
            anchors.horizontalCenter: parent.horizontalCenter
            label: "Не отображать TS"
            value: dialog._hideTelesync
            onChanged: (value) => dialog._hideTelesync = value
        }
        LabeledSwitch {
            objectName: "hideFunDubbing"
            anchors.horizontalCenter: parent.horizontalCenter
            label: "Показывать только оригиналы"
            value: dialog._hideFunDubbing
            onChanged: (value) => dialog._hideFunDubbing = value
        }
        AppButtonPrimary {
            objectName: "applyButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Применить"
            onClicked: dialog.apply()
        }
    }
}
