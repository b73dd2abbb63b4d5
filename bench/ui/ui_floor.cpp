// The toolkit's floor for the UI figures: the least a Qt Quick program does
// at the client's window size, measured the way the client is.
//  - start-up: process start (--t0) to the first frame of a window with 24
//    plain rectangles and a text (the size of a catalogue page);
//  - scrolling: frame times while a grid of 2,000 plain rectangles, in the
//    client's tile figures, scrolls top to bottom at 3,000 px/s;
//  - resident memory with that grid on screen.
#include "frame_probe.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <atomic>
#include <cstdio>
#include <memory>

namespace {
// Two windows are built in turn from QML text by one engine. The first yields the start-up figure
// and is destroyed before the second exists; the second yields the memory figure, then frame times
// at rest, then frame times during a scroll, in that order. Figures go to stdout and errors to
// stderr, with exit code 2 for a bad size and 1 when a window, its first frame or the animation
// cannot be had.
const QByteArray kPage = "import QtQuick\n"
                         "Window {\n"
                         "    visible: true\n"
                         "    color: '#202938'\n"
                         "    Text { x: 32; y: 16; text: 'Главная'; color: '#FCFCFF'; font.pixelSize: 16 }\n"
                         "    Grid {\n"
                         "        x: 32; y: 68; columns: 8; columnSpacing: 16; rowSpacing: 20\n"
                         "        Repeater { model: 24; Rectangle { width: 138; height: 207; radius: 8; color: '#1A222D' } }\n"
                         "    }\n"
                         "}\n";

// The client's grid at 1280 wide: 8 columns of 138, rows of a poster and two
// lines of text (273) and 20 between them.
const QByteArray kGrid = "import QtQuick\n"
                         "Window {\n"
                         "    visible: true\n"
                         "    color: '#202938'\n"
                         "    property alias grid: grid\n"
                         "    GridView {\n"
                         "        id: grid\n"
                         "        objectName: 'grid'\n"
                         "        x: 32; y: 68; width: parent.width - 48; height: parent.height - 84\n"
                         "        cellWidth: 154; cellHeight: 293\n"
                         "        clip: true; reuseItems: true\n"
                         "        model: 2000\n"
                         "        delegate: Rectangle { width: 138; height: 273; radius: 8; color: '#1A222D' }\n"
                         "    }\n"
                         "}\n";

// The target, end position and duration depend on the laid-out grid, so they are passed in at
// creation. The default easing is linear, which keeps the scroll speed constant.
const QByteArray kScrollAnimation = "import QtQuick\nNumberAnimation { property: 'contentY'; from: 0 }\n";
} // namespace

int main(int argc, char *argv[])
{
    // Taken before QGuiApplication is constructed, so that its set-up counts towards the first
    // frame even without --t0.
    const qint64 mainNs = uibench::wallNs();
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("Window size WxH."), QStringLiteral("size"),
                                        QStringLiteral("1280x800"));
    const QCommandLineOption startupOption(QStringLiteral("startup-only"), QStringLiteral("Stop after the first frame."));
    const QCommandLineOption t0Option(QStringLiteral("t0"),
                                      QStringLiteral("Launch time in ns since the epoch (date +%s%N); default: main()."),
                                      QStringLiteral("ns"));
    parser.addOptions({sizeOption, startupOption, t0Option});
    parser.process(app);
    const QStringList size = parser.value(sizeOption).split(QLatin1Char('x'));
    // value() gives an empty string for a missing part and toInt() turns that into 0, so "1280"
    // alone is rejected below.
    const int width = size.value(0).toInt();
    const int height = size.value(1).toInt();
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "ui-floor: --size wants WxH\n");
        return 2;
    }
    // Subtracting a time taken by another process works because wallNs() also counts from the
    // epoch.
    const qint64 t0Ns = parser.isSet(t0Option) ? parser.value(t0Option).toLongLong() : mainNs;

    QQmlEngine engine;
    // Returns null after printing the component's errors if the QML fails to load or its root is
    // not a window. The window outlives the local component that created it.
    const auto show = [&](const QByteArray &qml) -> std::unique_ptr<QQuickWindow> {
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/vyx-floor/Window.qml")));
        std::unique_ptr<QObject> root(component.createWithInitialProperties({{"width", width}, {"height", height}}));
        if (!qobject_cast<QQuickWindow *>(root.get())) {
            std::fprintf(stderr, "ui-floor: %s\n", qPrintable(component.errorString()));
            return nullptr;
        }
        // Ownership is released only after the cast above has succeeded; until then root still
        // frees the object.
        return std::unique_ptr<QQuickWindow>(qobject_cast<QQuickWindow *>(root.release()));
    };

    // Atomic because the direct connection below may run on the render thread while the main
    // thread polls the value.
    std::atomic<qint64> firstFrameNs = 0;
    {
        std::unique_ptr<QQuickWindow> page = show(kPage);
        if (!page)
            return 1;
        QObject::connect(
            page.get(), &QQuickWindow::frameSwapped, page.get(),
            [&] {
                // Later swaps must not overwrite the time of the first.
                if (!firstFrameNs)
                    firstFrameNs = uibench::wallNs();
            },
            Qt::DirectConnection);
        // Events are processed during the wait, so the window can be shown and drawn without
        // app.exec().
        if (!QTest::qWaitFor([&] { return firstFrameNs != 0; }, 30000)) {
            std::fprintf(stderr, "ui-floor: no frame within 30 s\n");
            return 1;
        }
        std::printf("first_frame_ms=%.0f\n", double(firstFrameNs - t0Ns) / 1e6);
        // Puts the figure out at once, even when stdout is a buffered pipe, before the much longer
        // grid part.
        std::fflush(stdout);
        if (parser.isSet(startupOption))
            return 0;
    }

    std::unique_ptr<QQuickWindow> window = show(kGrid);
    if (!window)
        return 1;
    if (!QTest::qWaitForWindowExposed(window.get())) {
        std::fprintf(stderr, "ui-floor: the grid window was not shown\n");
        return 1;
    }
    // Found by the objectName in kGrid, not by the QML id; the two strings must stay equal, since
    // the pointer is used below without a check.
    auto *grid = window->findChild<QQuickItem *>(QStringLiteral("grid"));
    // Gives the grid time to create its visible delegates and draw before memory is read.
    QTest::qWait(500);
    const qint64 rss = uibench::residentKb();

    uibench::FrameProbe probe(window.get());
    // Nothing moves in this phase, so each shown frame has to request the next one or there would
    // be hardly any to time.
    probe.start(true);
    QTest::qWait(2000);
    const uibench::FrameStats still = probe.stop();

    // At 1280x800 the grid is 1232 wide, which fits 8 cells of 154, so 2,000 tiles make 250 rows
    // of 293 = 73,250 px. Less the 716 px viewport that leaves 72,534 px, or about 24.2 s at
    // kSpeed.
    const qreal distance = grid->property("contentHeight").toReal() - grid->height();
    constexpr qreal kSpeed = 3000; // px/s, as the client's figure
    QQmlComponent animComponent(&engine);
    animComponent.setData(kScrollAnimation, QUrl(QStringLiteral("qrc:/vyx-floor/Scroll.qml")));
    std::unique_ptr<QObject> anim(animComponent.createWithInitialProperties(
        {{"target", QVariant::fromValue<QObject *>(grid)}, {"to", distance}, {"duration", int(distance / kSpeed * 1000)}}));
    if (!anim) {
        std::fprintf(stderr, "ui-floor: %s\n", qPrintable(animComponent.errorString()));
        return 1;
    }
    // The moving content causes the redraws now, so none are forced. Starting again also clears
    // the figures of the resting phase.
    probe.start(false);
    QMetaObject::invokeMethod(anim.get(), "start");
    // Allows two minutes beyond the nominal duration. Running out only prints a warning: the
    // frames gathered so far are still reported and the exit code stays 0.
    if (!QTest::qWaitFor([&] { return !anim->property("running").toBool(); }, int(distance / kSpeed * 1000) + 120000))
        std::fprintf(stderr, "ui-floor: the scroll did not end in time\n");
    const uibench::FrameStats scroll = probe.stop();

    std::printf("rss_kb=%lld\n", rss);
    std::printf("still: %s\n", qPrintable(still.describe()));
    std::printf("scroll: tiles=2000 px=%.0f speed_px_s=%.0f %s\n", distance, kSpeed, qPrintable(scroll.describe()));
    return 0;
}
