// The component kit driven offscreen with the keyboard, as a remote user would.
#include "qml_harness.h"
#include "ui/components/drawer_menu.h"
#include "ui/components/wrap_grid_layout.h"

#include <QPointer>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VyxPlugin)

namespace {
QByteArray window(const QByteArray &body, int width = 1280, int height = 800)
{
    return "import QtQuick\nimport QtQuick.Controls\nimport Vyx\n"
           "ApplicationWindow { id: win; width: " + QByteArray::number(width) + "; height: "
           + QByteArray::number(height) + "; visible: true\n"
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
} // namespace

class TestUiKit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
    }
    void cleanupTestCase() { m_engine.reset(); }

    // Every component of the kit compiles against the real module.
    void kitTypesLoad_data()
    {
        QTest::addColumn<QByteArray>("type");
        for (const char *t : {"AppText", "AppIcon", "AppFocusTrap", "AppButtonPrimary", "AppButtonSecondary",
                              "AppIconButton", "AppTextButton", "AppWideButton", "AppTab", "AppTabRow", "AppGrid",
                              "AppScaffold", "AppDrawerContent", "AppTopBar", "AppLogo", "MoviePoster", "AppMovieCard",
                              "AppMessageDialog", "AppLoadingDialog", "SuggestLoginDialog", "UpdateDialog",
                              "AppSnackBar", "AppDialogHost", "AppShell", "AppMultiSelect", "MultiSelectDialog",
                              "LabeledSwitch", "AppTextField", "ActiveValueChip", "SearchDialog"})
            QTest::addRow("%s", t) << QByteArray(t);
    }
    void kitTypesLoad()
    {
        QFETCH(QByteArray, type);
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\nimport Vyx\nItem { " + type + " {} }", QUrl(QStringLiteral("qrc:/vyx-test/Probe.qml")));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
    }

    void wrapGridFigures_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<qreal>("tileWidth");
        QTest::addRow("narrower than a tile") << 143.0 << 1 << 143.0;
        QTest::addRow("one tile") << 144.0 << 1 << 144.0;
        QTest::addRow("three tiles") << 432.0 << 3 << (432.0 - 32) / 3;
        QTest::addRow("just under wide") << 719.0 << 4 << (719.0 - 48) / 4;
        QTest::addRow("wide") << 720.0 << 5 << (720.0 - 64) / 5;
        QTest::addRow("huge") << 1.0e6 << 100 << (1.0e6 - 99 * 16) / 100;
    }
    void wrapGridFigures()
    {
        QFETCH(qreal, width);
        QFETCH(int, columns);
        QFETCH(qreal, tileWidth);
        QCOMPARE(WrapGridLayout::columnsFor(width), columns);
        QVERIFY(qAbs(WrapGridLayout::tileWidthFor(width) - tileWidth) < 1e-9);

        // The real grid lays out that many tiles per row at that width.
        if (width > 5000)
            return;
        QmlHarness h(*m_engine);
        const QByteArray qml = window(
            "AppGrid { objectName: 'grid'; width: " + QByteArray::number(width) + " + VYXTheme.gridColumnGap; height: 600;"
            " model: 12; delegate: AppMovieCard { required property int index; objectName: 'tile' + index; width: GridView.view.tileWidth } }");
        QVERIFY(h.load(qml));
        auto *grid = h.find("grid");
        QVERIFY(grid);
        QCOMPARE(grid->property("columns").toInt(), columns);
        QQuickItem *first = h.find(QStringLiteral("tile0"));
        QQuickItem *next = h.find(QStringLiteral("tile%1").arg(columns));
        QVERIFY(first && next);
        QVERIFY(qAbs(first->width() - tileWidth) < 0.01);
        QCOMPARE(next->x(), first->x());  // the tile after a full row starts the next row
        QVERIFY(qAbs(next->y() - first->y() - (first->height() + 20)) < 1.01);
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
        const QList<QPair<int, QString>> path{
            {Qt::Key_Right, "card1"}, {Qt::Key_Down, "card4"}, {Qt::Key_Left, "card3"},
            // up from the first tile: the tab right above it beats the menu further left
            {Qt::Key_Up, "card0"},    {Qt::Key_Up, "tab"},     {Qt::Key_Left, "menu"},
            {Qt::Key_Right, "tab"},
            // the disabled tab is not a stop
            {Qt::Key_Right, "filter"}, {Qt::Key_Down, "card1"}, {Qt::Key_Right, "card2"},
            {Qt::Key_Right, "card2"},
        };
        for (const auto &[key, expected] : path) {
            h.key(key);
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
        QTest::addRow("sideways the row beats the tab below") << "menu" << int(Qt::Key_Right) << "filter";
        QTest::addRow("down, a stop wholly before the line wins") << "filter" << int(Qt::Key_Down) << "chipClose";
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
            QVERIFY(!item->activeFocusOnTab());
            QCOMPARE(item->opacity(), 0.5);
        }
        h.find("card3")->forceActiveFocus();
        h.key(Qt::Key_Down);  // the disabled wide button below is skipped
        QCOMPARE(h.focused()->objectName(), QStringLiteral("card3"));
    }

    void movieCardActivation_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addRow("enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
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
            QKeyEvent repeat(QEvent::KeyPress, key, mods, QString(), true);
            QCoreApplication::sendEvent(h.window(), &repeat);
        }
        QTest::sendKeyEvent(QTest::Release, h.window(), Qt::Key(key), QString(), mods);
        QCOMPARE(trap->property("activations").toInt(), 1);
        QCOMPARE(trap->property("lastTapped").toString(), QStringLiteral("card1"));
    }

    void tapTakesFocusFirst()
    {
        QmlHarness h(*m_engine);
        QVERIFY(h.load(window(kFocusScene)));
        h.find("menu")->forceActiveFocus();
        QQuickItem *card = h.find("card5");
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
        QTest::addColumn<int>("seasonY");  // -1: hidden
        QTest::addRow("all three") << "7.5" << "FHD" << "2" << "10" << true << true << 58;
        QTest::addRow("season without quality") << "7.5" << "" << "2" << "10" << true << false << 12;
        QTest::addRow("rating text null") << "null" << "" << "" << "" << false << false << -1;
        QTest::addRow("season without series") << "" << "HD" << "2" << "" << false << true << -1;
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
            QCOMPARE(ratingBadge->width(), 38.0);
        }
        if (seasonY >= 0) {
            QCOMPARE(seasonBadge->y(), qreal(seasonY));
            QCOMPARE(seasonBadge->x() + seasonBadge->width(), 144.0 - 12);
        }
    }

    void tabRowWheelClamps()
    {
        QmlHarness h(*m_engine);
        QVERIFY(h.load(window(
            "AppTabRow { objectName: 'row'; width: 300; height: 40;"
            " Repeater { model: 8; AppTab { required property int index; text: 'Документальные ' + index } } }")));
        auto *row = h.find("row");
        const qreal maxX = row->property("contentWidth").toReal() - 300;
        QVERIFY(maxX > 200);
        const QPoint at(150, 20);
        auto wheel = [&](QPoint angle) {
            QWheelEvent e(at, h.window()->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(h.window(), &e);
        };
        wheel(QPoint(0, -120));  // wheel down scrolls right
        QCOMPARE(row->property("contentX").toReal(), 120.0);
        wheel(QPoint(-80, -1000));  // horizontal delta wins
        QCOMPARE(row->property("contentX").toReal(), 200.0);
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
        QTest::addRow("subscriptions signed out") << 3 << 0 << false << int(DrawerMenu::SuggestLogin);
        QTest::addRow("subscriptions signed in") << 3 << 0 << true << int(DrawerMenu::Select);
        QTest::addRow("faq") << 8 << 0 << false << int(DrawerMenu::OpenFaq);
        QTest::addRow("current screen") << 0 << 0 << true << int(DrawerMenu::CloseOnly);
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
        QTest::addRow("sign in") << "Войти" << QVariantList{1};
    }
    void drawerSuggestsLogin()
    {
        QFETCH(QString, button);
        QFETCH(QVariantList, selections);
        QmlHarness h(*m_engine);
        QVERIFY(h.load(window(
            "property var picks: []\n"
            "property int closes: 0\n"
            "AppDrawerContent { objectName: 'drawer'; width: 304; height: 800; signedIn: false;"
            " onSelected: (d) => win.picks = win.picks.concat([d]); onCloseRequested: win.closes += 1 }")));
        QQuickItem *item = h.findAnywhere(QStringLiteral("drawerItem3"));
        QVERIFY(item);
        item->forceActiveFocus();
        h.key(Qt::Key_Return);
        QCOMPARE(h.window()->property("closes").toInt(), 1);
        QTRY_VERIFY(h.window()->activeFocusItem() && h.window()->activeFocusItem() != item);
        // Walk the dialog's buttons with the arrows until the wanted one has focus.
        for (int i = 0; i < 4 && h.focused()->property("text").toString() != button; ++i)
            h.key(Qt::Key_Right);
        QCOMPARE(h.focused()->property("text").toString(), button);
        h.key(Qt::Key_Space);
        QCOMPARE(h.window()->property("picks").toList(), selections);
    }

    void dialogWidthFollowsWideMode_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<qreal>("dialogWidth");
        QTest::addRow("narrow") << 719 << 719.0 - 24;
        QTest::addRow("wide") << 720 << 400.0;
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
        QQuickItem *popupItem = button;
        while (popupItem && !popupItem->inherits("QQuickPopupItem"))
            popupItem = popupItem->parentItem();
        QVERIFY(popupItem);
        QCOMPARE(popupItem->width(), dialogWidth);
        // Back closes the dialog (and the host disposes of it).
        QPointer<QQuickItem> popup(popupItem);
        h.key(Qt::Key_Escape);
        QTRY_VERIFY(!popup || !popup->isVisible());
    }

private:
    std::unique_ptr<QQmlEngine> m_engine;
};

QTEST_MAIN(TestUiKit)
#include "test_ui_kit.moc"
