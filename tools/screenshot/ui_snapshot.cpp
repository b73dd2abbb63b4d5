// Drives the real shell against the demo service: writes screenshots of the
// home screen, the drawer, the filter dialog and the search overlay, or
// measures start-up, memory and scrolling (--bench).
#include "app/app_config.h"
#include "data/app_paths.h"
#include "data/db/app_database.h"
#include "data/prefs/preferences.h"
#include "data/prefs/secret_store.h"
#include "data/repository/main_repository.h"
#include "navigation/app_router.h"
#include "state/app_view_model.h"
#include "ui/components/image_cache.h"
#include "ui/screens/home/home_view_model.h"

#include <QCommandLineParser>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(VyxPlugin)

namespace {
QElapsedTimer g_clock;

const QByteArray kShell = R"(
import QtQuick
import QtQuick.Controls
import Vyx
ApplicationWindow {
    id: win
    visible: true
    color: VYXTheme.background
    property var router
    property var repository
    property var appViewModel
    property var preferences
    Binding { target: VYXTheme; property: "windowWidth"; value: win.width }
    Binding { target: VYXTheme; property: "windowHeight"; value: win.height }
    AppShell {
        objectName: "shell"
        anchors.fill: parent
        router: win.router; repository: win.repository
        appViewModel: win.appViewModel; preferences: win.preferences
    }
}
)";

const QByteArray kScrollScene = R"(
import QtQuick
import QtQuick.Controls
import Vyx
ApplicationWindow {
    id: win
    visible: true
    color: VYXTheme.background
    property var tiles
    Binding { target: VYXTheme; property: "windowWidth"; value: win.width }
    AppGrid {
        objectName: "grid"
        anchors.fill: parent
        anchors.margins: 32
        anchors.rightMargin: 16
        model: win.tiles
        delegate: AppMovieCard {
            required property string poster
            required title
            required genres
            required year
            required rating
            required quality
            required season
            required series
            width: GridView.view.tileWidth
            posterUrl: poster
        }
    }
}
)";

QQuickItem *findIn(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *hit = findIn(child, name))
            return hit;
    return nullptr;
}

qint64 residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

bool waitFor(const std::function<bool()> &condition, int ms)
{
    return QTest::qWaitFor(condition, ms);
}

void settle(int ms) { QTest::qWait(ms); }
} // namespace

int main(int argc, char *argv[])
{
    g_clock.start();
    qSetMessagePattern(QStringLiteral("%{message}"));
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("LOCALAPPDATA", home.path().toUtf8());
    qputenv("USERPROFILE", home.path().toUtf8());
    QGuiApplication app(argc, argv);
    AppPaths::applyApplicationIdentity();

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("Window size WxH."), QStringLiteral("size"),
                                        QStringLiteral("1280x800"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder for the PNG files."),
                                       QStringLiteral("dir"), QStringLiteral("."));
    const QCommandLineOption suffixOption(QStringLiteral("suffix"), QStringLiteral("File name suffix."),
                                          QStringLiteral("text"), QString());
    const QCommandLineOption benchOption(QStringLiteral("bench"), QStringLiteral("Measure instead of taking pictures."));
    parser.addOptions({sizeOption, outOption, suffixOption, benchOption});
    parser.process(app);
    const QStringList size = parser.value(sizeOption).split(QLatin1Char('x'));
    const int width = size.value(0).toInt();
    const int height = size.value(1).toInt();
    const QString out = parser.value(outOption);
    const QString suffix = parser.value(suffixOption);
    const bool bench = parser.isSet(benchOption);
    QDir().mkpath(out);

    std::unique_ptr<Preferences> prefs;
    try {
        AppConfig::instance();
        prefs = QCoro::waitFor(Preferences::open(QDir(home.path()).filePath(QStringLiteral("settings.json")),
                                                 std::make_unique<MemorySecretStore>()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "ui-snapshot: %s\n", e.what());
        return 1;
    }
    auto database = AppDatabase::openFile(QDir(home.path()).filePath(QStringLiteral("storage105_6")));
    MainRepository repository(*database, *prefs);
    AppViewModel appViewModel(*prefs, repository);
    auto router = createAppRouter(&appViewModel);

    QQmlEngine engine;
    ImageCache::install(&engine);
    QQmlComponent component(&engine);
    component.setData(kShell, QUrl(QStringLiteral("qrc:/vyx-snapshot/Shell.qml")));
    std::unique_ptr<QObject> root(component.createWithInitialProperties(
        {{"router", QVariant::fromValue<QObject *>(router.get())},
         {"repository", QVariant::fromValue<QObject *>(&repository)},
         {"appViewModel", QVariant::fromValue<QObject *>(&appViewModel)},
         {"preferences", QVariant::fromValue<QObject *>(prefs.get())},
         {"width", width},
         {"height", height}}));
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window) {
        std::fprintf(stderr, "ui-snapshot: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    QQuickItem *scene = window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem();

    // First catalogue page drawn with tiles.
    bool frameAfterTiles = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (findIn(scene, QStringLiteral("AppMovieCard")))
            frameAfterTiles = true;
    });
    if (!waitFor([&] { return frameAfterTiles; }, 20000)) {
        std::fprintf(stderr, "ui-snapshot: no catalogue page within 20 s (is the demo service running?)\n");
        return 1;
    }
    const qint64 firstPageMs = g_clock.elapsed();
    QQuickItem *homeScreen = findIn(scene, QStringLiteral("HomeScreen"));
    auto *vm = qobject_cast<HomeViewModel *>(homeScreen->property("viewModel").value<QObject *>());

    if (bench) {
        // Ten pages, then the resident memory.
        for (int page = 1; page < 10; ++page) {
            const int before = vm->movies()->rowCount();
            vm->requestNextPage();
            if (!waitFor([&] { return vm->movies()->rowCount() > before; }, 10000))
                break;
        }
        settle(500);
        const int loaded = vm->movies()->rowCount();
        const qint64 rss = residentKb();

        // 2,000 tiles scrolled top to bottom in steps of one frame.
        QList<MovieDto> tiles;
        for (int i = 0; i < 2000; ++i) {
            const MovieDto &src = vm->movies()->movies().at(i % std::max(1, loaded));
            tiles.append(src);
        }
        MovieListModel model;
        model.append(tiles);
        QQmlComponent scrollComponent(&engine);
        scrollComponent.setData(kScrollScene, QUrl(QStringLiteral("qrc:/vyx-snapshot/Scroll.qml")));
        std::unique_ptr<QObject> scrollRoot(scrollComponent.createWithInitialProperties(
            {{"tiles", QVariant::fromValue<QObject *>(&model)}, {"width", width}, {"height", height}}));
        auto *scrollWindow = qobject_cast<QQuickWindow *>(scrollRoot.get());
        if (!scrollWindow) {
            std::fprintf(stderr, "ui-snapshot: %s\n", qPrintable(scrollComponent.errorString()));
            return 1;
        }
        root.reset();
        QQuickItem *grid = findIn(scrollWindow->contentItem(), QStringLiteral("grid"));
        settle(1000);
        QElapsedTimer frame;
        qint64 worstNs = 0;
        int frames = 0;
        QObject::connect(scrollWindow, &QQuickWindow::frameSwapped, scrollWindow, [&] {
            if (frame.isValid())
                worstNs = std::max(worstNs, frame.nsecsElapsed());
            frame.restart();
            ++frames;
        });
        const qreal end = grid->property("contentHeight").toReal() - grid->height();
        for (qreal y = 0; y < end; y += 60) {
            grid->setProperty("contentY", y);
            scrollWindow->requestUpdate();
            QTest::qWait(16);
        }
        std::printf("first_page_ms=%lld pages_loaded_tiles=%d rss_after_10_pages_kb=%lld scroll_frames=%d "
                    "scroll_worst_frame_ms=%.1f\n",
                    firstPageMs, loaded, rss, frames, double(worstNs) / 1e6);
        return 0;
    }

    // Pictures: give the posters a moment, then each view.
    waitFor([&] { return appViewModel.splashShown(); }, 3000);
    settle(2500);
    auto grab = [&](const QString &name) {
        settle(400);
        const QString path = QDir(out).filePath(name + suffix + QStringLiteral(".png"));
        if (!window->grabWindow().save(path))
            std::fprintf(stderr, "ui-snapshot: cannot write %s\n", qPrintable(path));
        else
            std::printf("%s\n", qPrintable(path));
    };
    // The update offer of the demo service comes first; close it.
    settle(300);
    QTest::keyClick(window, Qt::Key_Escape);
    grab(QStringLiteral("home"));
    QMetaObject::invokeMethod(homeScreen, "openDrawer");
    grab(QStringLiteral("drawer"));
    QMetaObject::invokeMethod(homeScreen, "closeDrawer");
    settle(400);
    QMetaObject::invokeMethod(homeScreen, "_openFilter");
    grab(QStringLiteral("filter"));
    QTest::keyClick(window, Qt::Key_Escape);
    repository.addSearchHistory(QStringLiteral("Интерстеллар"));
    repository.addSearchHistory(QStringLiteral("Аниме 2024"));
    QMetaObject::invokeMethod(homeScreen, "_openSearch");
    grab(QStringLiteral("search"));
    return 0;
}
