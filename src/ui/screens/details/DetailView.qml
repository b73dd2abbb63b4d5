import QtQuick
import QtQuick.Layouts
import Vyx
import Vyx.Screens.Details

// The "Синопсис" tab: ratings, tags, facts, description and poster, then
// cast, dubbing, crew and related films. Wide: poster at the left; narrow:
// poster centred above.
Column {
    id: view
    required property var viewModel
    property bool wide: true
    signal rateRequested()
    signal personChosen(int id)
    signal sequelChosen(int index)
    spacing: 24

    readonly property var vm: view.viewModel
    property Item ratingChip: null

    // Up and Down step row by row (rating, cast, dubbing, crew, related
    // films) to the card nearest above or below, so a short row whose cards
    // do not lie under the focused one is not jumped over.
    function _nearest(cards, sceneX) {
        let best = null
        let bestGap = Infinity
        for (let i = 0; i < cards.children.length; ++i) {
            const card = cards.children[i]
            if (!card.visible || !card.activeFocusOnTab)
                continue
            const gap = Math.abs(card.mapToItem(null, card.width / 2, 0).x - sceneX)
            if (gap < bestGap) {
                best = card
                bestGap = gap
            }
        }
        return best
    }
    function _rows() {
        const rows = [{ holder: view.ratingChip, cards: null }]
        for (const r of [castRow, dubbingRow, crewRow])
            if (r.visible)
                rows.push({ holder: r, cards: r.cardRow })
        if (sequelSection.visible)
            rows.push({ holder: sequelSection, cards: sequelRow })
        return rows
    }
    Keys.onPressed: (event) => {
        if (event.key !== Qt.Key_Up && event.key !== Qt.Key_Down)
            return
        const from = view.Window.activeFocusItem
        const rows = view._rows()
        const at = rows.findIndex(r => r.holder && (r.holder === from || SpatialFocus.holds(r.holder, from)))
        const to = at < 0 ? -1 : at + (event.key === Qt.Key_Down ? 1 : -1)
        if (to < 0 || to >= rows.length)
            return
        const target = rows[to].cards ? view._nearest(rows[to].cards, from.mapToItem(null, from.width / 2, 0).x)
                                      : rows[to].holder
        if (!target)
            return
        target.forceActiveFocus(event.key === Qt.Key_Up ? Qt.BacktabFocusReason : Qt.TabFocusReason)
        event.accepted = true
    }

    Component {
        id: ratingsRow
        // Left-aligned in wide mode, the block centred in narrow mode.
        Item {
            implicitHeight: ratingFlow.height
            Flow {
                id: ratingFlow
                width: parent.width
                x: view.wide ? 0 : Math.max(0, (parent.width - childrenRect.width) / 2)
                spacing: 16
                // The chip stays the same item while its figures change.
                AppButtonSecondary {
                    id: chip
                    objectName: "vyxRatingChip"
                    readonly property var rating: view.vm.ratings[0] || ({ icon: "", value: "", votes: "" })
                    Accessible.name: "Оценить фильм"
                    onClicked: view.rateRequested()
                    Component.onCompleted: view.ratingChip = chip
                    RatingText {
                        icon: chip.rating.icon
                        value: chip.rating.value
                        votes: chip.rating.votes
                    }
                }
                Repeater {
                    model: view.vm.ratings.slice(1)
                    delegate: Item {
                        id: ratingCell
                        required property var modelData
                        implicitWidth: ratingText.implicitWidth
                        width: implicitWidth
                        height: 40
                        RatingText {
                            id: ratingText
                            anchors.verticalCenter: parent.verticalCenter
                            icon: ratingCell.modelData.icon
                            value: ratingCell.modelData.value
                            votes: ratingCell.modelData.votes
                        }
                    }
                }
            }
        }
    }

    // Items 1 to 5 of the synopsis, without the poster.
    Component {
        id: facts
        Column {
            id: factsColumn
            spacing: 12

            Item {
                width: factsColumn.width
                height: view.wide ? Math.max(ratingsWide.height, tagsWide.height) : ratingsNarrow.height
                Loader {
                    id: ratingsWide
                    visible: view.wide
                    active: view.wide
                    width: parent.width - tagsWide.width - 16
                    sourceComponent: ratingsRow
                }
                Row {
                    id: tagsWide
                    visible: view.wide
                    anchors.right: parent.right
                    spacing: 12
                    Repeater {
                        model: view.wide ? view.vm.tags : []
                        delegate: TagView { required property string modelData; text: modelData }
                    }
                }
                Loader {
                    id: ratingsNarrow
                    visible: !view.wide
                    active: !view.wide
                    width: parent.width
                    sourceComponent: ratingsRow
                }
            }
            Item {
                visible: !view.wide && view.vm.tags.length > 0
                width: factsColumn.width
                height: tagFlow.height
                Flow {
                    id: tagFlow
                    width: parent.width
                    x: Math.max(0, (parent.width - childrenRect.width) / 2)
                    spacing: 8
                    Repeater {
                        model: view.wide ? [] : view.vm.tags
                        delegate: TagView { required property string modelData; text: modelData }
                    }
                }
            }
            Row {
                visible: view.vm.facts.length > 0
                width: view.wide ? Math.min(factsColumn.width, view.vm.facts.length * 180) : factsColumn.width
                Repeater {
                    model: view.vm.facts
                    delegate: Row {
                        id: fact
                        required property string modelData
                        required property int index
                        width: parent.width / view.vm.facts.length
                        AppText {
                            visible: fact.index > 0
                            width: visible ? 8 : 0
                            text: "|"
                            opacity: 0.25
                            textStyle: VYXTheme.bodyMedium
                        }
                        AppText {
                            width: fact.width - (fact.index > 0 ? 8 : 0)
                            horizontalAlignment: Text.AlignHCenter
                            text: fact.modelData
                            textStyle: VYXTheme.bodyMedium
                            elide: Text.ElideRight
                        }
                    }
                }
            }
            Repeater {
                model: view.vm.lines
                delegate: AppText {
                    required property string modelData
                    width: factsColumn.width
                    text: modelData
                    textStyle: VYXTheme.bodyMedium
                    wrapMode: Text.Wrap
                }
            }
            AppText {
                objectName: "description"
                visible: view.vm.description !== ""
                width: factsColumn.width
                text: view.vm.description
                textStyle: VYXTheme.bodySmall
                wrapMode: Text.Wrap
                lineHeight: 20
            }
        }
    }

    Component {
        id: posterComponent
        MoviePoster {
            posterUrl: view.vm.poster
            rating: view.vm.rating
            quality: view.vm.quality
            season: view.vm.season
            series: view.vm.series
        }
    }

    // Wide: poster one fifth, the rest four fifths.
    Row {
        visible: view.wide
        width: view.width
        spacing: 24
        Loader {
            active: view.wide
            width: (view.width - 24) / 5
            sourceComponent: posterComponent
            onLoaded: item.width = Qt.binding(() => width)
        }
        Loader {
            active: view.wide
            width: (view.width - 24) * 4 / 5
            sourceComponent: facts
        }
    }
    // Narrow: poster centred above, 240 wide.
    Loader {
        visible: !view.wide
        active: !view.wide
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(240, view.width)
        sourceComponent: posterComponent
        onLoaded: item.width = Qt.binding(() => width)
    }
    Loader {
        visible: !view.wide
        active: !view.wide
        width: view.width
        sourceComponent: facts
    }

    CastLazyRow {
        id: castRow
        width: view.width
        title: "Актеры"
        people: view.vm.actors
        onPersonChosen: (id) => view.personChosen(id)
    }
    CastLazyRow {
        id: dubbingRow
        width: view.width
        title: "Актеры дубляжа"
        people: view.vm.actorsDubbing
        onPersonChosen: (id) => view.personChosen(id)
    }
    CastLazyRow {
        id: crewRow
        width: view.width
        title: "Съемочная группа"
        people: view.vm.crew
        showRoles: true
        onPersonChosen: (id) => view.personChosen(id)
    }

    Column {
        id: sequelSection
        width: view.width
        spacing: 8
        visible: view.vm.sequels.length > 0
        AppText {
            text: "Сиквелы, приквелы и ремейки"
            textStyle: VYXTheme.titleMedium
        }
        AppScrollPage {
            id: sequelStrip
            orientation: Qt.Horizontal
            revealMarginBefore: 0
            revealMarginAfter: 0
            width: parent.width
            height: VYXTheme.movieCardHeight(160) + 8
            contentWidth: sequelRow.width
            Row {
                id: sequelRow
                spacing: 12
                y: 4
                Repeater {
                    model: view.vm.sequels
                    delegate: AppMovieCard {
                        id: sequel
                        required property var modelData
                        required property int index
                        objectName: "sequelCard"
                        width: 160
                        title: modelData.title
                        genres: modelData.genres
                        posterUrl: modelData.poster
                        rating: modelData.rating
                        onTapped: view.sequelChosen(sequel.index)
                    }
                }
            }
        }
    }
}
