#pragma once

// The real shell offscreen over a ScreenTestEnv, driven with the keyboard,
// for the screen tests of this folder.

#include "screen_test_env.h"

#include "qml_harness.h"

#include <QQmlEngine>
#include <QTest>
#include <algorithm>

/// The window the screen tests load: the real shell with the shared objects.
inline const QByteArray kScreenTestShell = "import QtQuick\n"
                                           "import QtQuick.Controls\n"
                                           "import Vyx\n"
                                           "ApplicationWindow {\n"
                                           "    id: win\n"
                                           "    width: 1280; height: 800; visible: true\n"
                                           "    property var router\n"
                                           "    property var repository\n"
                                           "    property var appViewModel\n"
                                           "    property var preferences\n"
                                           "    Binding { target: VYXTheme; property: \"windowWidth\"; value: win.width }\n"
                                           "    AppShell {\n"
                                           "        objectName: \"shell\"\n"
                                           "        anchors.fill: parent\n"
                                           "        router: win.router; repository: win.repository\n"
                                           "        appViewModel: win.appViewModel; preferences: win.preferences\n"
                                           "    }\n"
                                           "}\n";

/// The real shell offscreen over a ScreenTestEnv, driven with the keyboard.
class ScreenUi {
public:
    explicit ScreenUi(ScreenTestEnv &env) : m_env(env) { engine.addImportPath(QStringLiteral("qrc:/")); }

    /// The window is 1280x800, or VYX_SCREENSHOT_SIZE ("600x900") when set.
    bool load()
    {
        QQuickWindow *window = harness.load(kScreenTestShell, m_env.shared());
        if (!window)
            return false;
        const QStringList size = qEnvironmentVariable("VYX_SCREENSHOT_SIZE").split(QLatin1Char('x'));
        if (size.size() == 2)
            window->resize(size[0].toInt(), size[1].toInt());
        return true;
    }
    bool narrow() const { return harness.window() && harness.window()->width() < 720; }

    /// With VYX_SCREENSHOT_DIR set, writes the window as <dir>/<name><VYX_SCREENSHOT_SUFFIX>.png
    /// once its pictures have loaded; otherwise does nothing.
    void shot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("VYX_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        // A picture still loading after 10 s is taken as it is.
        (void)QTest::qWaitFor([&] { return !imagesLoading(sceneRoot()); }, 10000);
        QTest::qWait(300); // animations of focus markers settle
        const QString file =
            dir + QLatin1Char('/') + name + qEnvironmentVariable("VYX_SCREENSHOT_SUFFIX") + QStringLiteral(".png");
        if (!harness.window()->grabWindow().save(file))
            qWarning().noquote() << "cannot write" << file;
    }

    QQuickItem *find(const QString &objectName) const { return harness.findAnywhere(objectName); }
    QQuickItem *focused() const { return harness.focused(); }
    QString focusedName() const { return focused() ? focused()->objectName() : QString(); }
    void key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { harness.key(key, mods); }

    /// Waits until an item called objectName is visible.
    bool waitVisible(const QString &objectName, int timeoutMs = 10000)
    {
        return QTest::qWaitFor(
            [&] {
                QQuickItem *item = find(objectName);
                return item && item->isVisible();
            },
            timeoutMs);
    }
    /// Presses key until the focused item is called name (at most max presses).
    bool moveTo(int key, const QString &name, int max = 20)
    {
        for (int i = 0; i < max && focusedName() != name; ++i)
            harness.key(key);
        if (focusedName() != name)
            qWarning().noquote() << "focus is on" << describe(focused()) << "instead of" << name;
        return focusedName() == name;
    }
    /// QTest::keyClicks only drives widgets; type into the window character by character.
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, harness.window(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    /// Every item called objectName, in scene order (visible ones only).
    QList<QQuickItem *> findAll(const QString &objectName) const
    {
        QList<QQuickItem *> out;
        collect(sceneRoot(), objectName, out);
        return out;
    }
    /// A visible item showing exactly text, popups included.
    QQuickItem *findText(const QString &text) const { return QmlHarness::findTextIn(sceneRoot(), text); }
    static QString describe(QQuickItem *item) { return QmlHarness::describe(item); }

    QQmlEngine engine;
    QmlHarness harness{engine};

private:
    static bool imagesLoading(QQuickItem *root)
    {
        if (!root)
            return false;
        if (root->property("status").isValid() && root->inherits("QQuickImageBase")
            && root->property("status").toInt() == 2 /* Image.Loading */)
            return true;
        const auto children = root->childItems();
        return std::any_of(children.begin(), children.end(), [](QQuickItem *c) { return imagesLoading(c); });
    }
    // The window's content item is the root of its scene (dialogs live inside it).
    QQuickItem *sceneRoot() const
    {
        QQuickItem *content = harness.window()->contentItem();
        return content->parentItem() ? content->parentItem() : content;
    }
    static void collect(QQuickItem *root, const QString &name, QList<QQuickItem *> &out)
    {
        if (!root)
            return;
        if (root->objectName() == name && root->isVisible())
            out << root;
        for (QQuickItem *child : root->childItems())
            collect(child, name, out);
    }

    ScreenTestEnv &m_env;
};

/// Base of the screen tests: the demo service for the whole binary, a fresh
/// environment and shell for every test function.
class ScreenTestCase : public QObject {
    Q_OBJECT
protected:
    /// loadShell: whether each test starts with the shell loaded; tests that
    /// prepare data first load it themselves.
    explicit ScreenTestCase(bool loadShell = true) : m_loadShell(loadShell) { }

    DemoServiceProcess demo;
    std::unique_ptr<ScreenTestEnv> env;
    std::unique_ptr<ScreenUi> ui;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(demo.start(QStringLiteral("none"), &error), qPrintable(error));
    }
    void init()
    {
        env = std::make_unique<ScreenTestEnv>(demo);
        ui = std::make_unique<ScreenUi>(*env);
        if (m_loadShell)
            QVERIFY(ui->load());
    }
    void cleanup()
    {
        ui.reset();
        env.reset();
    }
    void cleanupTestCase() { demo.stop(); }

private:
    const bool m_loadShell;
};
