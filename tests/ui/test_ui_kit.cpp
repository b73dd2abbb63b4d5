// The component kit driven offscreen with the keyboard, as a remote user would.
#include "qml_harness.h"
#include "ui/components/drawer_menu.h"
#include "ui/components/window_placement.h"
#include "ui/components/wrap_grid_layout.h"
#include "ui/startup_failure.h"

#include <QPointer>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <functional>

// Pulls in the statically linked QML module's plugin. It is what lets "import Vyx" in the scenes
// below resolve.
Q_IMPORT_QML_PLUGIN(VyxPlugin)

namespace {
// Wraps a scene in a complete window. Properties and functions declared at the top of the body
// become members of the window, so tests reach them through h.window(), and the body can use the
// ids win and host. VYXTheme and AppDialogs are singletons shared by all scenes of one engine, so
// each window sets its own width and dialog host on them again.
QByteArray window(const QByteArray &body, int width = 1280, int height = 800)
{
    // arrowsSeeTheLayoutBeforeItsFrame looks for the text "import Vyx" plus its line break to add
    // one more import, so that line must keep its form.
    return "import QtQuick\nimport QtQuick.Controls\nimport Vyx\n"
           "ApplicationWindow { id: win; width: "
        + QByteArray::number(width) + "; height: " + QByteArray::number(height)
        + "; visible: true\n"
          "Binding { target: VYXTheme; property: 'windowWidth'; value: win.width }\n"
          "AppDialogHost { id: host; Component.onCompleted: AppDialogs.host = host }\n"
        + body + "\n}\n";
}

// A row of three buttons over a 3 × 2 grid of film tiles, all in one trap.
const QByteArray kFocusScene = R"(
AppFocusTrap {
    id: trap
    objectName: "trap"
    anchors.fill: parent
    property int activations: 0
    property string lastTapped: ""
    Row {
        y: 10; x: 10; spacing: 10
        AppIconButton { objectName: "menu"; glyph: VYXTheme.icons.menu }
        AppTab { objectName: "tab"; text: "Главная"; selected: true }
        AppTab { objectName: "disabledTab"; text: "Фильмы"; enabled: false }
        AppIconButton { objectName: "filter"; glyph: VYXTheme.icons.filter }
    }
    Grid {
        y: 80; x: 10; columns: 3; columnSpacing: 16; rowSpacing: 20
        Repeater {
            model: 6
            AppMovieCard {
                required property int index
                objectName: "card" + index
                width: 144
                title: "Фильм " + index
                onTapped: { trap.activations += 1; trap.lastTapped = objectName }
            }
        }
    }
    AppWideButton { objectName: "wideDisabled"; y: 700; width: 300; label: "Нет"; enabled: false }
}
)";

// The narrow home screen's top: the menu and filter buttons on one row, a tab
// just below the menu, a chip's close square between the filter and a wide
// row further down, and two stops under the menu, one beside its column.
const QByteArray kBeamScene = R"(
AppFocusTrap {
    anchors.fill: parent
    AppIconButton { objectName: "menu"; x: 10; y: 10; glyph: VYXTheme.icons.menu }
    AppIconButton { objectName: "filter"; x: 500; y: 10; glyph: VYXTheme.icons.filter }
    AppTab { objectName: "tabBelow"; x: 60; y: 60; text: "Фильмы" }
    AppIconButton { objectName: "chipClose"; x: 545; y: 110; glyph: VYXTheme.icons.close }
    AppWideButton { objectName: "row"; x: 400; y: 300; width: 200; label: "Ряд"; onClicked: {} }
    AppIconButton { objectName: "under"; x: 10; y: 80; glyph: VYXTheme.icons.search }
    AppWideButton { objectName: "beside"; x: 55; y: 50; width: 40; height: 100; label: ""; onClicked: {} }
}
)";
// A page header (menu, two tabs in a tab row, filter) over a clipped grid of
// 120 tiles, as the home screen lays them out.
const QByteArray kScrolledGridScene = R"(
AppFocusTrap {
    id: trap
    anchors.fill: parent
    Row {
        id: header
        x: 16; y: 8; height: 40; spacing: 8
        AppIconButton { objectName: "menu"; glyph: VYXTheme.icons.menu; tooltip: "Меню" }
        AppTabRow {
            objectName: "tabs"; width: 300; height: 40
            AppTab { objectName: "tab0"; text: "Главная"; selected: true }
            AppTab { objectName: "tab1"; text: "Фильмы" }
        }
        AppIconButton { objectName: "filter"; glyph: VYXTheme.icons.filter; tooltip: "Фильтр" }
    }
    AppGrid {
        id: grid
        objectName: "grid"
        x: 16; y: 60; width: 800 + VYXTheme.gridColumnGap; height: 700
        model: 120
        delegate: AppMovieCard {
            required property int index
            objectName: "card"
            width: grid.tileWidth
            title: "Фильм " + index
        }
    }
}
)";

// The grid's built tile showing item `index`, if any.
QQuickItem *tileAt(QQuickItem *grid, int index)
{
    // All delegates share the object name "card", so a tile is told apart by its index property
    // among the children of the view's content item. Hidden children are passed over, as a view
    // may keep delegates it does not show.
    auto *content = grid->property("contentItem").value<QQuickItem *>();
    for (QQuickItem *child : content->childItems())
        if (child->isVisible() && child->objectName() == QLatin1String("card") && child->property("index").toInt() == index)
            return child;
    // An index without a built tile is a normal outcome; callers have to check for null.
    return nullptr;
}

// Whether the item lies wholly inside the grid's view.
bool inView(QQuickItem *item, QQuickItem *grid)
{
    // The rectangle is mapped into the view's own coordinates, so the scroll offset is already
    // counted. Only the vertical extent is compared, with half a pixel of slack for fractional
    // positions.
    const QRectF r = item->mapRectToItem(grid, QRectF(0, 0, item->width(), item->height()));
    return r.top() >= -0.5 && r.bottom() <= grid->height() + 0.5;
}

// The dialog-like overlay over a page with one button that opens it.
const QByteArray kOverlayScene = R"qml(
property int closeRequests: 0
AppFocusTrap {
    anchors.fill: parent
    AppIconButton { id: opener; objectName: "opener"; x: 20; y: 20; glyph: VYXTheme.icons.filter; tooltip: "Фильтр"
        onClicked: overlay.shown = true }
    AppIconButton { objectName: "other"; x: 80; y: 20; glyph: VYXTheme.icons.search; tooltip: "Поиск" }
    property bool tipShown: opener.ToolTip.visible
    AppOverlay {
        id: overlay
        objectName: "overlay"
        title: "Фильтр"
        onCloseRequested: { win.closeRequests += 1; overlay.shown = false }
        Column {
            width: parent.width
            AppTextField { objectName: "field"; width: parent.width; label: "Год (от)" }
            AppButtonPrimary { objectName: "apply"; text: "Применить" }
        }
    }
}
)qml";
} // namespace

// Each test loads a small scene into its own QmlHarness, sends real key, mouse or wheel events to
// the window, then reads object names and properties back. The harnesses are locals and share the
// one engine, so a scene ends with its test while the engine and its singletons stay. Purely
// computed rules, such as window placement and drawer actions, are called directly from C++
// without a scene.
class TestUiKit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_engine = std::make_unique<QQmlEngine>();
        // Makes the engine look for modules in the embedded resources too, where the kit's QML is
        // served from.
        m_engine->addImportPath(QStringLiteral("qrc:/"));
    }
    void cleanupTestCase() { m_engine.reset(); }

    // Every component of the kit compiles against the real module.
    void kitTypesLoad_data()
    {
        QTest::addColumn<QByteArray>("type");
        // One row per type name, so a failure points at the component that broke. A new component
        // is covered only once its name is added here.
        for (const char *t : {"AppText",           "AppIcon",       "AppFocusTrap",     "AppButtonPrimary", "AppButtonSecondary",
                              "AppIconButton",     "AppTextButton", "AppWideButton",    "AppTab",           "AppTabRow",
                              "AppGrid",           "AppScaffold",   "AppDrawerContent", "AppTopBar",        "AppLogo",
                              "MoviePoster",       "AppMovieCard",  "AppMessageDialog", "AppLoadingDialog", "SuggestLoginDialog",
                              "UpdateDialog",      "AppSnackBar",   "AppDialogHost",    "AppShell",         "AppMultiSelect",
                              "MultiSelectDialog", "LabeledSwitch", "AppTextField",     "ActiveValueChip",  "SearchDialog",
                              "AppOverlay"})
            QTest::addRow("%s", t) << QByteArray(t);
    }
    void kitTypesLoad()
    {
        QFETCH(QByteArray, type);
        QQmlComponent component(m_engine.get());
        // The type is created inside a plain Item with nothing set on it, so it also has to work
        // with its default values. The URL serves as the base address and shows up in error
        // messages.
        component.setData("import QtQuick\nimport Vyx\nItem { " + type + " {} }",
                          QUrl(QStringLiteral("qrc:/vyx-test/Probe.qml")));
        std::unique_ptr<QObject> object(component.create());
        // A failed import, an unknown type or a compile error all end in a null object;
        // errorString() then carries the reason.
        QVERIFY2(object, qPrintable(component.errorString()));
    }

    // The window start-up shows when it stops: Enter closes; the keyboard
    // reaches every action, and "Начать с пустой базы" only for a damaged database.
    void startupFailureWindowByKeys_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::addRow("damaged database") << true;
        QTest::addRow("other refusal") << false;
    }
    void startupFailureWindowByKeys()
    {
        QFETCH(bool, damaged);
        // Declared before the harness, so it is destroyed after it: the loaded window holds a
        // pointer to this object for its whole life.
        StartupFailure failure(QStringLiteral("База данных повреждена."), QStringLiteral("/data/VYX"),
                               QStringLiteral("/data/VYX/vyx.log"), damaged);
        QSignalSpy closed(&failure, &StartupFailure::closeRequested);
        QSignalSpy empty(&failure, &StartupFailure::startEmptyRequested);
        QmlHarness h(*m_engine);
        QVERIFY(h.load("import Vyx\nStartupFailureWindow {}", {{QStringLiteral("failure"), QVariant::fromValue(&failure)}}));
        // The close button has the focus without any key press, which is what makes Enter alone
        // close the window.
        QVERIFY(h.find("close")->hasActiveFocus());
        QCOMPARE(h.find("startEmpty")->isVisible(), damaged);
        QTest::keyClick(h.window(), Qt::Key_Left);
        QVERIFY(h.find("openLog")->hasActiveFocus());
        QTest::keyClick(h.window(), Qt::Key_Left);
        // With a damaged database the second Left reaches the extra button. Otherwise that button
        // is hidden and must not get the focus.
        QCOMPARE(h.find("startEmpty")->hasActiveFocus(), damaged);
        QTest::keyClick(h.window(), Qt::Key_Return);
        // Enter starts with an empty database only when that button is there. In the other row the
        // same key goes to a different button and must leave this signal silent.
        QCOMPARE(empty.size(), damaged ? 1 : 0);
        // The way back differs in length. Damaged: startEmpty, openLog, close takes two presses of
        // Right. Otherwise a single press must already reach close.
        QTest::keyClick(h.window(), Qt::Key_Right);
        if (!damaged)
            QVERIFY(h.find("close")->hasActiveFocus());
        else
            QTest::keyClick(h.window(), Qt::Key_Right);
        QTest::keyClick(h.window(), Qt::Key_Return);
        // Exactly one request also shows that the earlier Enter, pressed on another button, did
        // not close the window.
        QCOMPARE(closed.size(), 1);
    }

    // Up from the top visible row of a scrolled grid goes to the row above and
    // scrolls it into view, row by row up to the first; only then the header.
    void upWalksAScrolledGridToItsTop()
    {
        QmlHarness h(*m_engine);
        QVERIFY(h.load(window(kScrolledGridScene, 1280, 800)));
        QQuickItem *grid = h.find("grid");
        const int columns = grid->property("columns").toInt();
        // The grid is 800 px wide plus one gap. The figures in wrapGridFigures_data fit one column
        // per full 144 px, and 800 / 144 = 5.55 gives 5 columns. The loop below steps by this
        // number.
        QCOMPARE(columns, 5);
        grid->setProperty("contentY", 2400);
        // Builds the tiles for the new position at once. Without it the lookup below could still
        // see the tiles of the old position.
        QMetaObject::invokeMethod(grid, "forceLayout");
        // The first tile whose whole body shows at the top of the view.
        QQuickItem *start = nullptr;
        // Indexes rise along a row, so the first match is the leftmost tile of the topmost fully
        // visible row. Indexes that have no built tile come back as null and are skipped.
        for (int i = 0; i < 120 && !start; ++i) {
            QQuickItem *t = tileAt(grid, i);
            if (t && inView(t, grid))
                start = t;
        }
        QVERIFY(start);
        start->forceActiveFocus();
        int index = start->property("index").toInt();
        // At least one row must lie above the start; otherwise the loop would not run and the test
        // would pass without pressing Up.
        QVERIFY(index >= columns);
        // Each Up must land exactly one row higher in the same column. From index 10 with 5
        // columns, for example, the loop expects 5, then 0, and stops there.
        while (index >= columns) {
            h.key(Qt::Key_Up);
            QQuickItem *f = h.focused();
            QVERIFY(f);
            // Catches a jump to the header while rows remain above, which are out of view until
            // the grid scrolls.
            QCOMPARE(f->objectName(), QStringLiteral("card"));
            QCOMPARE(f->property("index").toInt(), index - columns);
            QVERIFY2(inView(f, grid), qPrintable(QStringLiteral("tile %1 out of view").arg(index - columns)));
            index -= columns;
        }
        // The top is compared with originY and not with 0, because a view's content does not have
        // to start at zero.
        QCOMPARE(grid->property("contentY").toReal(), grid->property("originY").toReal());
        h.key(Qt::Key_Up);
        // Either tab will do: which one is nearest depends on their widths, and only leaving the
        // grid for the tab row matters here.
        QVERIFY(h.focused()->objectName().startsWith(QLatin1String("tab")));
        // And Down goes back to the first row.
        h.key(Qt::Key_Down);
        QCOMPARE(h.focused()->objectName(), QStringLiteral("card"));
        // Any column is accepted, since the focus comes from a tab and not from the tile it left
        // earlier.
        QVERIFY(h.focused()->property("index").toInt() < columns);
    }

    // With the grid scrolled, tiles hidden above its view never take focus:
    // moving along the header stays in the header, and Down lands on a tile
    // that shows.
    void hiddenTilesAreNotStops_data()
    {
        QTest::addColumn<QString>("from");
        // Keys are stored as int, and the rows cast them, because a test table needs each value to
        // have exactly the type its column declares.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("expected");
        QTest::addRow("right from the menu") << "menu" << int(Qt::Key_Right) << "tab0";
        QTest::addRow("right from the last tab") << "tab1" << int(Qt::Key_Right) << "filter";
        QTest::addRow("left from the filter") << "filter" << int(Qt::Key_Left) << "tab1";
        QTest::addRow("left from the first tab") << "tab0" << int(Qt::Key_Left) << "menu";
        QTest::addRow("down from a tab") << "tab0" << int(Qt::Key_Down) << "card";
    }
    void hiddenTilesAreNotStops()
    {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, expected);
        QmlHarness h(*m_engine);
        QVERIFY(h.load(window(kScrolledGridScene, 1280, 800)));
        QQuickItem *grid = h.find("grid");
        // Half a row off: the row above is built, partly under the header.
        grid->setProperty("contentY", 1500);
        // The tiles at the new offset must exist before the key is sent, above all the partly
        // hidden row, which is the one that could wrongly take the focus.
        QMetaObject::invokeMethod(grid, "forceLayout");
        // Read back after the layout, so the later comparison uses the position the grid really
        // settled on.
        const qreal contentY = grid->property("contentY").toReal();
        h.find(from)->forceActiveFocus();
        h.key(key);
        QCOMPARE(h.focused()->objectName(), expected);
        // Reaching a tile may scroll the grid to show it whole, so only its visibility is checked.
        // A move within the header must leave the grid exactly where it was.
        if (expected == QLatin1String("card"))
            QVERIFY(inView(h.focused(), grid));
        else
            QCOMPARE(grid->property("contentY").toReal(), contentY);
    }

    // One focus marker on every kind of control, drawn whole: no clipping
    // parent cuts it (a tab inside its scrolling row, a tile in the grid).
    void focusRingIsWhole_data()
    {
        QTest::addColumn<QByteArray>("scene");
        QTest::addColumn<QString>("control");
        // The tab row scrolls, so it is a place where a marker drawn outside its tab could be cut
        // off. The second tab gives the first one a neighbour.
        const QByteArray tabs = "AppTabRow { x: 20; y: 20; width: 400; height: 40;"
                                " AppTab { objectName: 'control'; text: 'Главная' } AppTab { text: 'Фильмы' } }";
        QTest::addRow("tab in a tab row") << tabs << "control";
        QTest::addRow("icon button") << QByteArray(
            "AppIconButton { objectName: 'control'; x: 20; y: 20; glyph: VYXTheme.icons.menu }")
                                     << "control";
        QTest::addRow("text button") << QByteArray("AppTextButton { objectName: 'control'; x: 20; y: 20; text: 'Ок' }")
                                     << "control";
        QTest::addRow("primary button") << QByteArray(
            "AppButtonPrimary { objectName: 'control'; x: 20; y: 20; text: 'Применить' }")
                                        << "control";
        QTest::addRow("wide button") << QByteArray(
            "AppWideButton { objectName: 'control'; x: 20; y: 20; width: 300; label: 'Ряд'; onClicked: {} }")
                                     << "control";
        QTest::addRow("text field") << QByteArray("AppTextField { objectName: 'control'; x: 20; y: 20; label: 'Год' }")
                                    << "control";
        // The chip itself is not the stop: the focus goes to its inner close square, which has its
        // own object name.
        QTest::addRow("chip close square") << QByteArray(
            "ActiveValueChip { x: 20; y: 20; width: 400; label: 'Поиск'; value: 'Дюна' }")
                                           << "chipClose";
        // The grid starts at y 0, leaving no spare room above the first row for the marker. All
        // the tiles carry the same name, so the check does not depend on a particular one.
        QTest::addRow("tile in a grid") << QByteArray(
            "AppGrid { x: 20; y: 0; width: 600; height: 600; model: 10;"
            " delegate: AppMovieCard { objectName: 'control'; width: GridView.view.tileWidth } }")
                                        << "control";
    }
    void focusRingIsWhole()
    {
        QFETCH(QByteArray, scene);
        QFETCH(QString, control);
        QmlHarness h(*m_engine);
        QVERIFY(h.load(window("AppFocusTrap { anchors.fill: parent\n" + scene + "\n}")));
        QQuickItem *item = h.find(control);
        QVERIFY(item);
        item->forceActiveFocus();
        QList<QQuickItem *> rings;
        // A std::function is needed because the lambda calls itself by name. It walks the visual
        // children, so it finds a marker at any depth inside the control.
        std::function<void(QQuickItem *)> collect = [&](QQuickItem *i) {
            if (i->objectName() == QLatin1String("focusRing"))
                rings.append(i);
            for (QQuickItem *c : i->childItems())
                collect(c);
        };
        collect(item);
        // Exactly one: none means the control shows no focus, and two would mean a nested part
        // draws its own marker as well.
        QCOMPARE(rings.size(), 1);
        QQuickItem *ring = rings.first();
        // Retried rather than read once, so a marker that fades in has time to become fully
        // opaque.
        QTRY_COMPARE(ring->opacity(), 1.0);
        QVERIFY(ring->isVisible());
        const QRectF r = ring->mapRectToScene(QRectF(0, 0, ring->width(), ring->height()));
        QVERIFY(r.width() > 0 && r.height() > 0);
        // Goes through every visual ancestor up to the root, the control itself included. Those
        // that do not clip cannot cut the marker and are skipped.
        for (QQuickItem *p = ring->parentItem(); p; p = p->parentItem()) {
            if (!p->clip())
                continue;
            const QRectF clip = p->mapRectToScene(QRectF(0, 0, p->width(), p->height()));
            // Both rectangles are in scene coordinates. An edge that just touches the clip border
            // still counts as inside.
            QVERIFY2(clip.contains(r),
                     qPrintable(QStringLiteral("cut by %1").arg(QString::fromLatin1(p->metaObject()->className()))));
        }
        // Unfocused, the marker goes.
        item->setFocus(false);
        // Retried for the same reason as above: the marker may take a moment to fade out.
        QTRY_VERIFY(!ring->isVisible());
    }

    // Every way out of an in-page dialog closes it without an answer, and
    // focus goes back to the control that opened it.
    void overlayCloses_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closes");
        QTest::addRow("back") << "back" << true;
        QTest::addRow("close button") << "close" << true;
        QTest::addRow("click outside") << "outside" << true;
        QTest::addRow("click on the panel") << "panel" << false;
    }
    void overlayCloses()
    {
        QFETCH(QString, how);
        QFETCH(bool, closes);
        QmlHarness h(*m_engine);
        QVERIFY(h.load(window(kOverlayScene)));
        h.find("opener")->forceActiveFocus();
        // The overlay is opened with the key on its button, so that this button is the one the
        // focus has to come back to.
        h.key(Qt::Key_Return);
        QQuickItem *overlay = h.find("overlay");
        QTRY_VERIFY(overlay->isVisible());
        QQuickItem *panel = h.find("overlayPanel");
        // The panel click below takes its position from these sizes, so an empty panel would make
        // that row meaningless.
        QVERIFY(panel->width() > 0 && panel->height() > 0);
        QCOMPARE(panel->property("color").value<QColor>(), QColor(0xFF202938));
        // Opening has to move the focus into the overlay; the page below must not keep it.
        QVERIFY(SpatialFocusHolds(overlay, h.focused()));
        if (how == QLatin1String("back")) {
            h.key(Qt::Key_Escape);
        } else if (how == QLatin1String("close")) {
            // The focus starts somewhere inside the overlay, so the close button is searched for
            // upwards instead of relying on a fixed number of presses.
            QVERIFY(moveTo(h, Qt::Key_Up, QStringLiteral("overlayClose")));
            h.key(Qt::Key_Space);
        } else if (how == QLatin1String("outside")) {
            // Five pixels in from the bottom left corner of the window: (5, 795) at the default
            // height of 800, which is clear of the panel.
            QTest::mouseClick(h.window(), Qt::LeftButton, {}, QPoint(5, h.window()->height() - 5));
        } else {
            // A point ten pixels below the panel's top edge, halfway across, converted to window
            // coordinates. It hits the panel itself and must have no effect.
            QTest::mouseClick(h.window(), Qt::LeftButton, {}, panel->mapToScene(QPointF(panel->width() / 2, 10)).toPoint());
        }
        // The overlay only asks to be closed; the scene's handler counts the request and hides it.
        // A count of 1 therefore also rules out one action asking twice.
        QCOMPARE(h.window()->property("closeRequests").toInt(), closes ? 1 : 0);
        QCOMPARE(overlay->isVisible(), !closes);
        if (closes)
            QCOMPARE(h.focused()->objectName(), QStringLiteral("opener"));
    }

    // A tooltip shows for the focused button, and never over a dialog opened above it.
    void tooltipsStayUnderDialogs()
    {
        QmlHarness h(*m_engine);
        QVERIFY(h.load(window(kOverlayScene)));
        // The overlay's parent is the focus trap, which declares tipShown. That property mirrors
        // the opener's attached tooltip, so it can be read by name from C++.
        QObject *scene = h.find("overlay")->parentItem();
        // The reason marks the focus as coming from the keyboard; the default of
        // forceActiveFocus() is a neutral one.
        h.find("opener")->forceActiveFocus(Qt::TabFocusReason);
        QTRY_VERIFY(scene->property("tipShown").toBool());
        h.key(Qt::Key_Return);
        QTRY_VERIFY(h.find("overlay")->isVisible());
        // Checked as soon as the overlay is visible, without a retry: the tooltip has to be gone
        // by then and not merely fade out later.
        QVERIFY(!scene->property("tipShown").toBool());
        h.key(Qt::Key_Escape);
        QTRY_COMPARE(h.focused()->objectName(), QStringLiteral("opener"));
    }

    // A message dialog: a click outside dismisses it (no answer) and focus
    // comes back to where it was.
    void dialogClickOutsideAndFocusReturn()
    {
        QmlHarness h(*m_engine);
        // The callback turns a missing answer into 'none', which tells "called without an answer"
        // from "not called at all". The list is replaced through concat because changing it in
        // place would not notify the property.
        QVERIFY(h.load(window("property var answers: []\n"
                              "function openIt() { AppDialogs.showAppMessageDialog('Текст', function(r) { win.answers = "
                              "win.answers.concat([r === undefined ? 'none' : r]) }) }\n"
                              "AppFocusTrap { anchors.fill: parent; AppIconButton { objectName: 'opener'; x: 20; y: 20; glyph: "
                              "VYXTheme.icons.menu; onClicked: win.openIt() } }")));
        h.find("opener")->forceActiveFocus();
        h.key(Qt::Key_Return);
        // There may be no focused item while the dialog is opening, hence the null test. The
        // button is recognised by its label.
        QTRY_COMPARE(h.focused() ? h.focused()->property("text").toString() : QString(), QStringLiteral("Понятно"));
        QTest::mouseClick(h.window(), Qt::LeftButton, {}, QPoint(5, 5));
        // A list with a single entry also proves that the callback ran only once.
        QTRY_COMPARE(h.window()->property("answers").toList(), QVariantList{QStringLiteral("none")});
        QCOMPARE(h.focused()->objectName(), QStringLiteral("opener"));
    }

    // Arrows measure the layout as the next frame will show it: a control
    // just shown is reached before any frame was drawn.
    void arrowsSeeTheLayoutBeforeItsFrame()
    {
        QmlHarness h(*m_engine);
        // The scene needs ColumnLayout, so an import is inserted into the finished window text.
        // The hidden middle button takes no place in the column until showLate() makes it visible.
        QVERIFY(h.load(window("function showLate() { late.visible = true; first.forceActiveFocus() }\n"
                              "AppFocusTrap { anchors.fill: parent\n"
                              "  ColumnLayout { x: 20; y: 20; spacing: 8\n"
                              "    AppButtonPrimary { id: first; objectName: 'first'; text: 'Первая' }\n"
                              "    AppButtonPrimary { id: late; objectName: 'late'; text: 'Поздняя'; visible: false }\n"
                              "    AppButtonPrimary { objectName: 'last'; text: 'Последняя' } } }",
                              1280, 800)
                           .replace("import Vyx\n", "import Vyx\nimport QtQuick.Layouts\n")));
        // The function shows the middle button and focuses the first one in a single call. The key
        // follows without returning to the event loop, so no frame can place the button in
        // between. Navigation working from the old positions could skip it and land on 'last'.
        QMetaObject::invokeMethod(h.window(), "showLate");
        h.key(Qt::Key_Down);
        QCOMPARE(h.focused()->objectName(), QStringLiteral("late"));
    }

    // A trap that takes the focus shows it on a shown item: its start item,
    // or its first stop; while the start item is awaited, nothing else.
    void trapSettlesItsFocus_data()
    {
        QTest::addColumn<bool>("withStart");
        QTest::addColumn<QString>("expected");
        // The start button stays hidden in this row, which leaves 'top' as the only stop the trap
        // can choose.
        QTest::addRow("first stop") << false << "top";
        QTest::addRow("start item built later") << true << "start";
    }
    void trapSettlesItsFocus()
    {
        QFETCH(bool, withStart);
        QFETCH(QString, expected);
        QmlHarness h(*m_engine);
        QVERIFY(h.load(window(
            "property bool withStart: false\n"
            "function build() { start.visible = true; page.startFocus = start }\n"
            "AppFocusTrap { id: page; objectName: 'page'; anchors.fill: parent; waitForStartFocus: win.withStart && !startFocus\n"
            "  AppIconButton { objectName: 'top'; x: 20; y: 20; glyph: VYXTheme.icons.menu }\n"
            "  AppButtonPrimary { id: start; objectName: 'start'; x: 20; y: 200; text: 'Начало'; visible: false } }")));
        // Set before the trap gets the focus. It makes waitForStartFocus true for as long as
        // startFocus is empty, so the trap knows it has to wait.
        h.window()->setProperty("withStart", withStart);
        QQuickItem *page = h.find("page");
        page->forceActiveFocus();
        if (withStart) {
            // Gives any delayed focus handling time to run. Without the pause, a trap that wrongly
            // moves on to 'top' a little later would go unnoticed.
            QTest::qWait(50);
            QCOMPARE(h.focused(), page); // waits for the start item
            // build() shows the button before naming it as the start item. Setting startFocus also
            // ends the wait, since waitForStartFocus depends on it.
            QMetaObject::invokeMethod(h.window(), "build");
        }
        QTRY_COMPARE(h.focused() ? h.focused()->objectName() : QString(), expected);
    }

    // The scroll page (and strip) brings whatever takes the focus into view.
    void scrollPageKeepsTheFocusInView_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::addRow("page") << true;
        QTest::addRow("strip") << false;
    }
    void scrollPageKeepsTheFocusInView()
    {
        QFETCH(bool, vertical);
        QmlHarness h(*m_engine);
        // The same scene serves both directions. Nine gaps of 10 px leave (200 - 90) / 10 = 11 px
        // for each button in the page, or (400 - 90) / 10 = 31 px in the strip, so the ten buttons
        // overflow and the last one needs scrolling.
        const QByteArray box = vertical ? "Column" : "Row";
        QVERIFY(h.load(window("AppFocusTrap { anchors.fill: parent\n"
                              "  AppScrollPage { id: page; objectName: 'page'; width: 400; height: 200\n"
                              "    orientation: "
                              + QByteArray(vertical ? "Qt.Vertical" : "Qt.Horizontal")
                              + "\n"
                                "    "
                              + box
                              + " { spacing: 10\n"
                                "      Repeater { model: 10; delegate: AppButtonPrimary { required property int index\n"
                                "        objectName: 'b' + index; text: 'Кнопка ' + index } } } } }")));
        QQuickItem *page = h.find("page");
        h.find("b9")->forceActiveFocus();
        QQuickItem *last = h.find("b9");
        // Mapped to the page and not to its content, so the result already includes the scroll
        // offset: 0 is the visible edge.
        const QPointF at = last->mapToItem(page, QPointF(0, 0));
        const qreal start = vertical ? at.y() : at.x();
        const qreal end = start + (vertical ? last->height() : last->width());
        // Both ends are checked, because a button shown only in part has one end outside the page.
        QVERIFY2(start >= 0 && end <= (vertical ? page->height() : page->width()), qPrintable(QString::number(start)));
        h.find("b0")->forceActiveFocus();
        // Going back to the first button must scroll the whole way, leaving nothing cut off before
        // it.
        QCOMPARE(page->property(vertical ? "contentY" : "contentX").toReal(), 0.0);
    }

    // A screen's own dialog opened through the kit gives the focus back on
    // closing, then hands over its result.
    void dialogOpenerRestoresTheFocus()
    {
        QmlHarness h(*m_engine);
        // The callback stores two things: the result, and the name of the item that has the focus
        // in the page at that moment. The second one captures the order of events, which could not
        // be seen afterwards.
        QVERIFY(
            h.load(window("property var answers: []\n"
                          "Component { id: dialog; AppDialog { title: 'Вопрос'; buttons: [ AppTextButton { objectName: 'yes'; "
                          "text: 'Да' } ] } }\n"
                          "AppFocusTrap { id: page; anchors.fill: parent\n"
                          "  AppIconButton { objectName: 'opener'; x: 20; y: 20; glyph: VYXTheme.icons.menu\n"
                          "    onClicked: AppDialogs.open(dialog, page, {}, function(r) { win.answers = win.answers.concat([r "
                          "=== undefined ? 'none' : r, SpatialFocus.focusedItemOf(page).objectName]) }) } }")));
        h.find("opener")->forceActiveFocus();
        h.key(Qt::Key_Return);
        QTRY_COMPARE(h.focused() ? h.focused()->objectName() : QString(), QStringLiteral("yes"));
        h.key(Qt::Key_Escape);
        // Escape gives no result, hence 'none'. The second entry, 'opener', shows that the focus
        // was already back when the callback ran.
        QTRY_COMPARE(h.window()->property("answers").toList(), (QVariantList{QStringLiteral("none"), QStringLiteral("opener")}));
        QCOMPARE(h.focused()->objectName(), QStringLiteral("opener"));
    }

    void windowPlacement_data()
    {
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QRect>("saved"); // invalid: nothing saved
        QTest::addColumn<QRect>("expected");
        const QRect hd(0, 0, 1920, 1050);
        const QRect small(0, 0, 600, 900);
        const QRect right(1920, 0, 1280, 1000);
        // Centred at the preferred size: (1920 - 1280) / 2 = 320 and (1050 - 800) / 2 = 125.
        QTest::addRow("first run, room to spare") << QList<QRect>{hd} << QRect() << QRect(320, 125, 1280, 800);
        // The width is cut from 1280 to the screen's 600, while the height of 800 fits and is
        // centred: (900 - 800) / 2 = 50.
        QTest::addRow("first run, small screen") << QList<QRect>{small} << QRect() << QRect(0, 50, 600, 800);
        QTest::addRow("saved, kept") << QList<QRect>{hd} << QRect(100, 50, 900, 700) << QRect(100, 50, 900, 700);
        // Cutting the width to 600 leaves x no choice but 0. The saved y survives, because 100 +
        // 800 is exactly the screen's 900.
        QTest::addRow("saved, larger than the screen now")
            << QList<QRect>{small} << QRect(200, 100, 1280, 800) << QRect(0, 100, 600, 800);
        // The size is kept and the window is pushed back inside: 1920 - 900 = 1020 and 1050 - 700
        // = 350.
        QTest::addRow("saved, partly off the right edge")
            << QList<QRect>{hd} << QRect(1500, 600, 900, 700) << QRect(1020, 350, 900, 700);
        QTest::addRow("saved on a second screen")
            << QList<QRect>{hd, right} << QRect(2000, 100, 800, 600) << QRect(2000, 100, 800, 600);
        // No screen holds the saved place any more, so the result is the same as on a first run;
        // the saved size of 800 × 600 is dropped as well.
        QTest::addRow("saved on a screen that is gone")
            << QList<QRect>{hd} << QRect(2000, 100, 800, 600) << QRect(320, 125, 1280, 800);
        // Only the size is raised to the minimum of 360 × 480. The position stays, since the
        // larger window still fits there.
        QTest::addRow("under the minimum") << QList<QRect>{hd} << QRect(10, 10, 100, 100) << QRect(10, 10, 360, 480);
    }
    void windowPlacement()
    {
        QFETCH(QList<QRect>, screens);
        QFETCH(QRect, saved);
        QFETCH(QRect, expected);
        // An invalid rectangle is how the table says "nothing saved"; here it becomes an empty
        // optional. The last argument is the minimum size that the final row relies on.
        const QRect r = WindowPlacement::place(screens, saved.isValid() ? std::optional<QRect>(saved) : std::nullopt,
                                               WindowPlacement::kPreferredSize, QSize(360, 480));
        QCOMPARE(r, expected);
        // Whatever was saved, the window lies on a screen.
        QVERIFY(std::any_of(screens.begin(), screens.end(), [&](const QRect &s) { return s.contains(r); }));
        // And it survives the settings store.
        const auto back = WindowPlacement::fromJson(WindowPlacement::toJson({r, true}));
        // The result may be empty, so it is checked before the fields are read through it.
        QVERIFY(back);
        QCOMPARE(back->geometry, r);
        QVERIFY(back->maximized);
    }

    void wrapGridFigures_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<qreal>("tileWidth");
        QTest::addRow("narrower than a tile") << 143.0 << 1 << 143.0;
        QTest::addRow("one tile") << 144.0 << 1 << 144.0;
        // The count ignores the gaps, 432 / 144 = 3, and the tiles then shrink to make room for
        // them: (432 - 2 × 16) / 3 = 133.3.
        QTest::addRow("three tiles") << 432.0 << 3 << (432.0 - 32) / 3;
        QTest::addRow("just under wide") << 719.0 << 4 << (719.0 - 48) / 4;
        // One pixel more than the row before adds a fifth column, and the tile width falls from
        // 167.75 to 131.2.
        QTest::addRow("wide") << 720.0 << 5 << (720.0 - 64) / 5;
        // The number of columns is capped at 100. Tiles then grow without limit to fill the width.
        QTest::addRow("huge") << 1.0e6 << 100 << (1.0e6 - 99 * 16) / 100;
    }
    void wrapGridFigures()
    {
        QFETCH(qreal, width);
        QFETCH(int, columns);
        QFETCH(qreal, tileWidth);
        QCOMPARE(WrapGridLayout::columnsFor(width), columns);
        // These are plain calculations, so the tolerance covers only floating-point error. The
        // laid-out grid further down gets a wider one.
        QVERIFY(qAbs(WrapGridLayout::tileWidthFor(width) - tileWidth) < 1e-9);

        // The real grid lays out that many tiles per row at that width.
        if (width > 5000)
            return;
        QmlHarness h(*m_engine);
        // The grid is made one gap wider than the figure under test, because every cell includes
        // the gap after its tile. For 432 that is 3 × (133.3 + 16) = 448 = 432 + 16.
        const QByteArray qml = window("AppGrid { objectName: 'grid'; width: " + QByteArray::number(width)
                                      + " + VYXTheme.gridColumnGap; height: 600;"
                                        " model: 12; delegate: AppMovieCard { required property int index; objectName: 'tile' + "
                                        "index; width: GridView.view.tileWidth } }");
        QVERIFY(h.load(qml));
        auto *grid = h.find("grid");
        QVERIFY(grid);
        QCOMPARE(grid->property("columns").toInt(), columns);
        QQuickItem *first = h.find(QStringLiteral("tile0"));
        // Counting from 0, the tile numbered like the column count is the first of the second row.
        // The widths tested here give at most 5 columns, so the 12 tiles always fill more than one
        // row.
        QQuickItem *next = h.find(QStringLiteral("tile%1").arg(columns));
        QVERIFY(first && next);
        QVERIFY(qAbs(first->width() - tileWidth) < 0.01);
        QCOMPARE(next->x(), first->x()); // the tile after a full row starts the next row
        // Rows are a tile height plus a 20 px gap apart. The tolerance of about one pixel leaves
        // room for a rounded cell height.
        QVERIFY(qAbs(next->y() - first->y() - (first->height() + 20)) < 1.01);
        // With a single column tile1 is already in the next row, so there is no horizontal gap to
        // measure.
        if (columns > 1) {
            QQuickItem *second = h.find(QStringLiteral("tile1"));
            QVERIFY(qAbs(second->x() - first->x() - (tileWidth + 16)) < 0.01);
        }
    }

    void arrowsMoveSpatially()
    {
        QmlHarness h(*m_engine);
        QVERIFY(h.load(window(kFocusScene)));
        h.find("card0")->forceActiveFocus();
        // One continuous walk: each step starts where the previous one ended, so the order of the
        // entries matters. The last two both expect card2, as a press at the right edge must leave
        // the focus in place and not wrap round to the next row.
        const QList<QPair<int, QString>> path{
            {Qt::Key_Right, "card1"},
            {Qt::Key_Down, "card4"},
            {Qt::Key_Left, "card3"},
            // up from the first tile: the tab right above it beats the menu further left
            {Qt::Key_Up, "card0"},
            {Qt::Key_Up, "tab"},
            {Qt::Key_Left, "menu"},
            {Qt::Key_Right, "tab"},
            // the disabled tab is not a stop
            {Qt::Key_Right, "filter"},
            {Qt::Key_Down, "card1"},
            {Qt::Key_Right, "card2"},
            {Qt::Key_Right, "card2"},
        };
        for (const auto &[key, expected] : path) {
            h.key(key);
            // Checked on its own, so that a lost focus is reported with the name of the expected
            // stop.
            QVERIFY2(h.focused(), qPrintable(expected));
            QCOMPARE(h.focused()->objectName(), expected);
        }
    }

    // A stop in line with the focused one wins over a nearer one beside it.
    void arrowsPreferTheSameLine_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("expected");
        // The tab at (60, 60) is much nearer to the menu at (10, 10) than the filter at x 500, but
        // only the filter is on the menu's row.
        QTest::addRow("sideways the row beats the tab below") << "menu" << int(Qt::Key_Right) << "filter";
        // The wide row spans x 400 to 600 and so covers the filter's column, but it starts only at
        // y 300. The chip's square at y 110 comes well before it and wins.
        QTest::addRow("down, a stop wholly before the line wins") << "filter" << int(Qt::Key_Down) << "chipClose";
        // The stop beside starts higher, at y 50 against 80, but covers x 55 to 95, to the right
        // of the menu's column. The one at x 10 is straight below and wins.
        QTest::addRow("down, the line beats a stop beside it") << "menu" << int(Qt::Key_Down) << "under";
    }
    void arrowsPreferTheSameLine()
    {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, expected);
        QmlHarness h(*m_engine);
        QVERIFY(h.load(window(kBeamScene)));
        h.find(from)->forceActiveFocus();
        // Makes sure the starting item really took the focus; otherwise the key would be judged
        // from the wrong place.
        QCOMPARE(h.focused()->objectName(), from);
        h.key(key);
        QCOMPARE(h.focused()->objectName(), expected);
    }

    void disabledControlsAreNotStops()
    {
        QmlHarness h(*m_engine);
        QVERIFY(h.load(window(kFocusScene)));
        for (const char *name : {"disabledTab", "wideDisabled"}) {
            QQuickItem *item = h.find(QString::fromLatin1(name));
            QVERIFY(item);
            // Being out of the Tab chain and being drawn at half opacity belong together: a
            // control that looks disabled must not be reachable either.
            QVERIFY(!item->activeFocusOnTab());
            QCOMPARE(item->opacity(), 0.5);
        }
        // card3 is in the bottom row of tiles, so the disabled button is the only thing below it
        // and the focus has nowhere to go.
        h.find("card3")->forceActiveFocus();
        h.key(Qt::Key_Down); // the disabled wide button below is skipped
        QCOMPARE(h.focused()->objectName(), QStringLiteral("card3"));
    }

    void movieCardActivation_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addRow("enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
        // The numpad key arrives with the keypad modifier set, so a handler that accepts only
        // unmodified keys would miss it.
        QTest::addRow("numpad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::addRow("space") << int(Qt::Key_Space) << int(Qt::NoModifier);
        QTest::addRow("select") << int(Qt::Key_Select) << int(Qt::NoModifier);
    }
    void movieCardActivation()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QmlHarness h(*m_engine);
        QVERIFY(h.load(window(kFocusScene)));
        QObject *trap = h.find("trap");
        h.find("card1")->forceActiveFocus();
        // A held key: one press, then auto-repeats; it activates once.
        const auto mods = Qt::KeyboardModifiers(modifiers);
        QTest::sendKeyEvent(QTest::Press, h.window(), Qt::Key(key), QString(), mods);
        for (int i = 0; i < 3; ++i) {
            // Built by hand because the last argument, the auto-repeat flag, is what makes it a
            // held key and not a new press.
            QKeyEvent repeat(QEvent::KeyPress, key, mods, QString(), true);
            QCoreApplication::sendEvent(h.window(), &repeat);
        }
        QTest::sendKeyEvent(QTest::Release, h.window(), Qt::Key(key), QString(), mods);
        // Four presses and a release must add up to one activation, whether the tile acts on the
        // press or on the release.
        QCOMPARE(trap->property("activations").toInt(), 1);
        QCOMPARE(trap->property("lastTapped").toString(), QStringLiteral("card1"));
    }

    void tapTakesFocusFirst()
    {
        QmlHarness h(*m_engine);
        QVERIFY(h.load(window(kFocusScene)));
        // The focus starts on another control, so finding it on the tile afterwards can only be
        // the work of the click.
        h.find("menu")->forceActiveFocus();
        QQuickItem *card = h.find("card5");
        // The point lies 40 px inside the tile's own area and is converted to window coordinates,
        // as mouseClick expects.
        QTest::mouseClick(h.window(), Qt::LeftButton, {}, card->mapToScene(QPointF(40, 40)).toPoint());
        QCOMPARE(h.focused(), card);
        QCOMPARE(h.find("trap")->property("lastTapped").toString(), QStringLiteral("card5"));
    }

    void posterBadges_data()
    {
        QTest::addColumn<QString>("rating");
        QTest::addColumn<QString>("quality");
        QTest::addColumn<QString>("season");
        QTest::addColumn<QString>("series");
        QTest::addColumn<bool>("ratingShown");
        QTest::addColumn<bool>("qualityShown");
        QTest::addColumn<int>("seasonY"); // -1: hidden
        // With all three badges shown, the season badge sits below the quality badge, at y 58.
        QTest::addRow("all three") << "7.5"
                                   << "FHD"
                                   << "2"
                                   << "10" << true << true << 58;
        // Without a quality the season badge moves up into the free corner, from y 58 to y 12.
        QTest::addRow("season without quality") << "7.5"
                                                << ""
                                                << "2"
                                                << "10" << true << false << 12;
        // The rating can arrive as the literal text "null", which must count as no rating and not
        // be drawn.
        QTest::addRow("rating text null") << "null"
                                          << ""
                                          << ""
                                          << "" << false << false << -1;
        // A season number alone is not enough: the badge needs the series number too.
        QTest::addRow("season without series") << ""
                                               << "HD"
                                               << "2"
                                               << "" << false << true << -1;
    }
    void posterBadges()
    {
        QFETCH(QString, rating);
        QFETCH(QString, quality);
        QFETCH(QString, season);
        QFETCH(QString, series);
        QFETCH(bool, ratingShown);
        QFETCH(bool, qualityShown);
        QFETCH(int, seasonY);
        QmlHarness h(*m_engine);
        QVERIFY(h.load(window("MoviePoster { objectName: 'poster'; width: 144; posterUrl: '' }")));
        QQuickItem *poster = h.find("poster");
        poster->setProperty("rating", rating);
        poster->setProperty("quality", quality);
        poster->setProperty("season", season);
        poster->setProperty("series", series);
        // The height follows from the width at a ratio of 2 : 3, so 144 gives 216.
        QCOMPARE(poster->height(), 216.0);
        QCOMPARE(poster->property("color").value<QColor>(), QColor(0xFF1A222D));
        auto *ratingBadge = poster->findChild<QQuickItem *>("ratingBadge");
        auto *qualityBadge = poster->findChild<QQuickItem *>("qualityBadge");
        auto *seasonBadge = poster->findChild<QQuickItem *>("seasonBadge");
        QCOMPARE(ratingBadge->isVisible(), ratingShown);
        QCOMPARE(qualityBadge->isVisible(), qualityShown);
        QCOMPARE(seasonBadge->isVisible(), seasonY >= 0);
        if (ratingShown) {
            QCOMPARE(ratingBadge->position(), QPointF(12, 12));
            // Both rows that show a rating use "7.5", so a single expected width serves them.
            QCOMPARE(ratingBadge->width(), 38.0);
        }
        if (seasonY >= 0) {
            QCOMPARE(seasonBadge->y(), qreal(seasonY));
            // The badge is anchored on the right: whatever its width, its right edge stays 12 px
            // inside the 144 px poster, at 132.
            QCOMPARE(seasonBadge->x() + seasonBadge->width(), 144.0 - 12);
        }
    }

    void tabRowWheelClamps()
    {
        QmlHarness h(*m_engine);
        QVERIFY(
            h.load(window("AppTabRow { objectName: 'row'; width: 300; height: 40;"
                          " Repeater { model: 8; AppTab { required property int index; text: 'Документальные ' + index } } }")));
        auto *row = h.find("row");
        // The farthest the row can scroll: the width of its content less the 300 px that are
        // visible.
        const qreal maxX = row->property("contentWidth").toReal() - 300;
        // The steps below scroll to 200 before any clamping is meant to happen, so the content has
        // to allow for more than that.
        QVERIFY(maxX > 200);
        const QPoint at(150, 20);
        // Sends a wheel event with an angle only and no pixel delta. It goes to the window, which
        // passes it on to whatever lies under the point (150, 20), here the row.
        auto wheel = [&](QPoint angle) {
            QWheelEvent e(at, h.window()->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
            QCoreApplication::sendEvent(h.window(), &e);
        };
        wheel(QPoint(0, -120)); // wheel down scrolls right
        QCOMPARE(row->property("contentX").toReal(), 120.0);
        // From 120 the horizontal delta of -80 adds 80 and gives 200. The much larger vertical
        // delta of -1000 must be ignored, or the row would have moved further.
        wheel(QPoint(-80, -1000)); // horizontal delta wins
        QCOMPARE(row->property("contentX").toReal(), 200.0);
        // Far more than the content allows in either direction, to show that the position stops at
        // the end and then at 0.
        wheel(QPoint(0, -100000));
        QCOMPARE(row->property("contentX").toReal(), maxX);
        wheel(QPoint(0, 100000));
        QCOMPARE(row->property("contentX").toReal(), 0.0);
    }

    void drawerActions_data()
    {
        QTest::addColumn<int>("destination");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("action");
        // The same destination gives two outcomes: signed out it leads to the login suggestion,
        // signed in it is simply selected.
        QTest::addRow("subscriptions signed out") << 3 << 0 << false << int(DrawerMenu::SuggestLogin);
        QTest::addRow("subscriptions signed in") << 3 << 0 << true << int(DrawerMenu::Select);
        QTest::addRow("faq") << 8 << 0 << false << int(DrawerMenu::OpenFaq);
        // The destination equals the selected one, so there is nothing to switch to and the drawer
        // only closes.
        QTest::addRow("current screen") << 0 << 0 << true << int(DrawerMenu::CloseOnly);
        // With -1 no entry is current. This destination is also selected while signed out, so not
        // every entry asks for a login.
        QTest::addRow("history") << 2 << -1 << false << int(DrawerMenu::Select);
    }
    void drawerActions()
    {
        QFETCH(int, destination);
        QFETCH(int, selected);
        QFETCH(bool, signedIn);
        QFETCH(int, action);
        QCOMPARE(int(DrawerMenu::actionFor(destination, selected, signedIn)), action);
        QCOMPARE(DrawerMenu::menu().size(), 10);
    }

    void drawerSuggestsLogin_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QVariantList>("selections");
        QTest::addRow("cancel") << "Отмена" << QVariantList{};
        // Signing in selects destination 1 and not the entry that was pressed; cancelling selects
        // nothing.
        QTest::addRow("sign in") << "Войти" << QVariantList{1};
    }
    void drawerSuggestsLogin()
    {
        QFETCH(QString, button);
        QFETCH(QVariantList, selections);
        QmlHarness h(*m_engine);
        QVERIFY(h.load(window("property var picks: []\n"
                              "property int closes: 0\n"
                              "AppDrawerContent { objectName: 'drawer'; width: 304; height: 800; signedIn: false;"
                              " onSelected: (d) => win.picks = win.picks.concat([d]); onCloseRequested: win.closes += 1 }")));
        QQuickItem *item = h.findAnywhere(QStringLiteral("drawerItem3"));
        QVERIFY(item);
        item->forceActiveFocus();
        h.key(Qt::Key_Return);
        // The drawer asks to be closed straight away, before the question about signing in has
        // been answered.
        QCOMPARE(h.window()->property("closes").toInt(), 1);
        // The dialog opens on its own time, so wait until the focus has left the drawer entry
        // before sending more keys.
        QTRY_VERIFY(h.window()->activeFocusItem() && h.window()->activeFocusItem() != item);
        // Walk the dialog's buttons with the arrows until the wanted one has focus.
        for (int i = 0; i < 4 && h.focused()->property("text").toString() != button; ++i)
            h.key(Qt::Key_Right);
        // The walk gives up after four presses, so a button that cannot be reached fails here and
        // not by pressing the wrong one.
        QCOMPARE(h.focused()->property("text").toString(), button);
        h.key(Qt::Key_Space);
        QCOMPARE(h.window()->property("picks").toList(), selections);
    }

    void dialogWidthFollowsWideMode_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<qreal>("dialogWidth");
        // Below 720 the dialog takes the window's width less 24: 719 - 24 = 695. From 720 on it
        // has a fixed width of 400.
        QTest::addRow("narrow") << 719 << 719.0 - 24;
        QTest::addRow("wide") << 720 << 400.0;
        // The window is wider than the fixed 400, yet the narrow rule still applies: 460 - 24 =
        // 436.
        QTest::addRow("narrow wide screen") << 460 << 460.0 - 24;
    }
    void dialogWidthFollowsWideMode()
    {
        QFETCH(int, windowWidth);
        QFETCH(qreal, dialogWidth);
        QmlHarness h(*m_engine);
        QVERIFY(h.load(window("function openIt() { AppDialogs.showAppMessageDialog('Текст', null) }", windowWidth)));
        QMetaObject::invokeMethod(h.window(), "openIt");
        // The dialog's only button takes focus when it opens.
        QTRY_COMPARE(h.focused() ? h.focused()->property("text").toString() : QString(), QStringLiteral("Понятно"));
        QQuickItem *button = h.focused();
        // A popup is not an item itself; its visible part is a child of a private Qt item class.
        // Climbing from the button and comparing class names finds that item without private
        // headers.
        QQuickItem *popupItem = button;
        while (popupItem && !popupItem->inherits("QQuickPopupItem"))
            popupItem = popupItem->parentItem();
        QVERIFY(popupItem);
        QCOMPARE(popupItem->width(), dialogWidth);
        // Back closes the dialog (and the host disposes of it).
        QPointer<QQuickItem> popup(popupItem);
        h.key(Qt::Key_Escape);
        // Either outcome will do: the guarded pointer turns null if the item is deleted, and
        // otherwise the item must at least be hidden.
        QTRY_VERIFY(!popup || !popup->isVisible());
    }

private:
    // An item does not count as its own ancestor, so this is false when the focus sits on the
    // container and not on something inside it.
    static bool SpatialFocusHolds(QQuickItem *ancestor, QQuickItem *item)
    {
        return ancestor && item && ancestor->isAncestorOf(item);
    }
    // Presses the key until the named item has the focus, at most six times, and not at all if it
    // is already there. On false the focus stays wherever the last press left it.
    static bool moveTo(QmlHarness &h, int key, const QString &name)
    {
        for (int i = 0; i < 6 && !(h.focused() && h.focused()->objectName() == name); ++i)
            h.key(key);
        return h.focused() && h.focused()->objectName() == name;
    }
    // Created in initTestCase and shared by all tests, so singleton state such as the theme's
    // window width carries over until the next scene sets it.
    std::unique_ptr<QQmlEngine> m_engine;
};

// Unlike a guiless main, this one creates a GUI application, which the windows and input events
// need.
QTEST_MAIN(TestUiKit)
#include "test_ui_kit.moc"
