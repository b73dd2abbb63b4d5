/*
 * Turns QML source held in memory into a live window and lets a test look into it and type at it.
 * load() has to succeed before the rest is useful: the lookups then walk the tree of visual items
 * from the window's root, and key() sends input to whatever has the focus. The harness owns the
 * window but only borrows the engine, which must outlive it.
 */
#pragma once

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

// Loads a piece of QML whose root is a Window, shows it offscreen and
// gives the test the keyboard.
class QmlHarness {
public:
    explicit QmlHarness(QQmlEngine &engine) : m_engine(engine) { }

    QQuickWindow *load(const QByteArray &qml, const QVariantMap &initial = {})
    {
        QQmlComponent component(&m_engine);
        // Nothing is read from this address; it is the base for relative URLs in the source and
        // the name shown in error messages.
        component.setData(qml, QUrl(QStringLiteral("qrc:/vyx-test/Test.qml")));
        if (component.isError()) {
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        // Initial properties are set before creation completes, so bindings and
        // Component.onCompleted already see them.
        QObject *object = component.createWithInitialProperties(initial);
        if (!object) {
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        // A root that is not a window gives null here, and load() reports failure. A window from
        // an earlier load() is destroyed at this point, so pointers into it become invalid.
        m_window.reset(qobject_cast<QQuickWindow *>(object));
        if (!m_window)
            return nullptr;
        m_window->show();
        m_window->requestActivate();
        // Key events and focus need a window that is really on screen, so a timeout counts as a
        // failed load.
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return nullptr;
        return m_window.get();
    }

    QQuickWindow *window() const { return m_window.get(); }

    /// The item called objectName anywhere in the scene (popups included).
    QQuickItem *find(const QString &objectName) const { return findAnywhere(objectName); }
    QQuickItem *find(const char *objectName) const { return findAnywhere(QString::fromLatin1(objectName)); }
    /// Searches the whole scene including popups (which live in the overlay).
    QQuickItem *findAnywhere(const QString &objectName) const
    {
        // Starts at the content item's parent if it has one, otherwise at the content item itself;
        // without a window the result is null.
        return m_window
            ? findIn(m_window->contentItem()->parentItem() ? m_window->contentItem()->parentItem() : m_window->contentItem(),
                     objectName)
            : nullptr;
    }
    // Depth first, parent before children, and the first match wins when names repeat. Hidden
    // items are found too, so callers that care must check isVisible() themselves.
    static QQuickItem *findIn(QQuickItem *root, const QString &objectName)
    {
        if (!root)
            return nullptr;
        if (root->objectName() == objectName)
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *hit = findIn(child, objectName))
                return hit;
        }
        return nullptr;
    }
    /// A visible item under root showing exactly text.
    static QQuickItem *findTextIn(QQuickItem *root, const QString &text)
    {
        // A hidden item rules out its whole subtree, unlike in findIn().
        if (!root || !root->isVisible())
            return nullptr;
        // An item without a text property reads as an empty string, so searching for empty text
        // matches the first visible item of that kind.
        if (root->property("text").toString() == text)
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *hit = findTextIn(child, text))
                return hit;
        }
        return nullptr;
    }
    /// "name (class) 'text'" of an item, for failure messages.
    static QString describe(QQuickItem *item)
    {
        // The three values go in with one arg() call, so a "%1" inside an item's text is not
        // substituted again.
        return item ? QStringLiteral("%1 (%2) '%3'")
                          .arg(item->objectName(), QString::fromLatin1(item->metaObject()->className()),
                               item->property("text").toString())
                    : QStringLiteral("nothing");
    }
    QQuickItem *focused() const { return m_window ? m_window->activeFocusItem() : nullptr; }

    // Handles the events already queued by the key press before returning. Replies and animations
    // take longer, so their results still need a QTRY_ wait.
    void key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(m_window.get(), Qt::Key(key), mods);
        QCoreApplication::processEvents();
    }

private:
    QQmlEngine &m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};
