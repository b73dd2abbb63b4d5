pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vyx
import Vyx.Screens.Cast

// A person of a film's cast or crew: portrait, facts, description and one
// row of films per role.
AppScaffold {
    id: screen
    objectName: "CastScreen"
    required property var entry
    required property AppShell shell
    readonly property alias viewModel: vm

    onLeaveRequested: screen.shell.leave()

    CastViewModel {
        id: vm
        repository: screen.shell.repository
        personId: screen.entry && screen.entry.params && screen.entry.params.personId !== undefined
                  ? screen.entry.params.personId : -1
        onChanged: Qt.callLater(() => { if (screen.Window.activeFocusItem === screen) backBar.focusBack() })
    }
    Component.onCompleted: vm.start()

    AppSpinner {
        anchors.centerIn: parent
        visible: vm.loading
    }

    ColumnLayout {
        anchors.fill: parent
        visible: !vm.loading
        spacing: 12

        AppTopBar {
            id: backBar
            objectName: "topBar"
            Layout.fillWidth: true
            title: vm.hasPerson ? vm.name : "Актёр"
            subtitle: vm.originalName
            onBackClicked: screen.shell.leave()
            function focusBack() { backBar.children[0].forceActiveFocus() }
        }
        AppText {
            objectName: "failedText"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 24
            visible: !vm.hasPerson
            text: "Не удалось загрузить"
            textStyle: VYXTheme.bodyLarge
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !vm.hasPerson
        }

        AppScrollPage {
            id: flick
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: vm.hasPerson
            contentHeight: column.implicitHeight
            revealMarginBefore: 48

            ColumnLayout {
                id: column
                width: flick.width
                spacing: 12

                Rectangle {
                    objectName: "portrait"
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 128
                    implicitHeight: 128
                    radius: 64
                    color: VYXTheme.surface
                    // person
                    AppIcon {
                        anchors.centerIn: parent
                        visible: portraitImage.status !== Image.Ready
                        size: 48
                        text: "\ue7fd"
                    }
                    Image {
                        id: portraitImage
                        anchors.fill: parent
                        source: ImageCache.source(vm.poster)
                        sourceSize.width: 128
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        visible: status === Image.Ready
                    }
                    // Rounds the square picture: a ring in the page colour whose inner
                    // edge is the circle covers the corners (28 > 64 × (√2 − 1)).
                    Rectangle {
                        readonly property int reach: 28
                        anchors.fill: parent
                        anchors.margins: -reach
                        visible: portraitImage.visible
                        radius: 64 + reach
                        color: "transparent"
                        border.width: reach
                        border.color: VYXTheme.background
                    }
                }
                Repeater {
                    model: vm.facts
                    delegate: AppText {
                        required property string modelData
                        objectName: "factText"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: modelData
                        textStyle: VYXTheme.bodyMedium
                        wrapMode: Text.Wrap
                    }
                }
                AppText {
                    objectName: "descriptionText"
                    Layout.fillWidth: true
                    visible: vm.description.length > 0
                    text: vm.description
                    textStyle: VYXTheme.bodySmall
                    wrapMode: Text.Wrap
                }
                Repeater {
                    id: sections
                    model: vm.sections
                    delegate: ColumnLayout {
                        id: section
                        required property int index
                        required property var modelData
                        objectName: "castSection"
                        Layout.fillWidth: true
                        spacing: 8
                        AppText {
                            objectName: "sectionHeading"
                            text: section.modelData.heading
                            textStyle: VYXTheme.titleMedium
                        }
                        ListView {
                            id: row
                            Layout.fillWidth: true
                            // The kit's card at 140 wide, both title lines and the focus ring included.
                            Layout.preferredHeight: VYXTheme.movieCardHeight(140) + 8
                            orientation: ListView.Horizontal
                            spacing: 12
                            clip: true
                            keyNavigationEnabled: false
                            boundsBehavior: Flickable.StopAtBounds
                            model: section.modelData.items
                            delegate: AppMovieCard {
                                id: card
                                required property int index
                                required property var modelData
                                width: 140
                                title: modelData.title
                                genres: modelData.genres
                                year: modelData.year
                                posterUrl: modelData.poster
                                rating: modelData.rating
                                onActiveFocusChanged: if (activeFocus) row.positionViewAtIndex(index, ListView.Contain)
                                onTapped: vm.openFilm(section.index, card.index, screen.shell.router)
                            }
                        }
                    }
                }
            }
        }
    }
}
