#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

/// The one focus model of the kit: arrow keys move focus to the nearest
/// focus stop in that direction. A stop is a visible, enabled item with
/// activeFocusOnTab inside the same focus trap (an overlay or a dialog
/// marks its root with `property bool focusTrap: true`).
class SpatialFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit SpatialFocus(QObject *parent = nullptr) : QObject(parent) { }

    /// Moves focus from `from` for one of the Qt::Key_Left/Right/Up/Down
    /// keys; returns false (focus unchanged) when there is no stop that way.
    Q_INVOKABLE bool move(QQuickItem *from, int key);
    /// The stop that `move` would choose, or null.
    Q_INVOKABLE QQuickItem *nextStop(QQuickItem *from, int key) const;
    /// The first stop of a trap in reading order (top to bottom, then left to right), or null.
    Q_INVOKABLE QQuickItem *firstStop(QQuickItem *trap) const;
    /// Gives the first stop of the trap active focus; false when it has none.
    Q_INVOKABLE bool focusFirst(QQuickItem *trap);
    /// Whether the key is one of the activation keys (Enter, numpad Enter, Space, Select).
    Q_INVOKABLE bool isActivationKey(int key) const;
    /// Whether the key is a back request (Escape, Backspace, the remote's Back).
    Q_INVOKABLE bool isBackKey(int key) const;

    /// Whether `item` lies inside `ancestor` (QML has no such test).
    Q_INVOKABLE bool holds(QQuickItem *ancestor, QQuickItem *item) const;
    /// The item with active focus in the window that shows `anyItem`, or null.
    Q_INVOKABLE QQuickItem *focusedItemOf(QQuickItem *anyItem) const;
    /// Gives focus back to an item that had it before a dialog opened, when
    /// it is still shown and enabled; otherwise (or when it was a bare page
    /// or dialog root, which shows no focus) settles the focus in its trap.
    Q_INVOKABLE bool restoreFocus(QQuickItem *item);
    /// The kit's rule for opening and closing pages and dialogs: unless a
    /// shown stop inside the trap has the focus, focus the trap's
    /// `startFocus` item, or else (unless `waitForStartFocus` holds) its
    /// first stop. Geometry is read after the trap's layouts are polished;
    /// when nothing can be focused yet, it tries again on the coming frames
    /// while the focus is still nowhere visible in the trap.
    Q_INVOKABLE bool settle(QQuickItem *trap);
    /// Whether the window's focused item inside the trap is a shown stop.
    Q_INVOKABLE bool showsFocus(QQuickItem *trap) const;

    static QQuickItem *trapOf(QQuickItem *item);
    /// Polishes the layouts under root now, so that measuring sees the
    /// geometry the next frame will show.
    static void polishTree(QQuickItem *root);

private:
    bool settleNow(QQuickItem *trap);
};
