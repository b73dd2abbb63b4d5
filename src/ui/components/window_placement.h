#pragma once

#include "data/prefs/preferences.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QRect>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <optional>

/// Where the main window opens: the first time at its preferred size cut to
/// the available part of the screen and centred there; afterwards where the
/// user left it (size, position, maximised), kept on the screens present.
/// The geometry lives in the settings store under "windowGeometry".
class WindowPlacement : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(Preferences *preferences READ preferencesObject WRITE setPreferencesObject NOTIFY preferencesChanged)
public:
    static constexpr const char *kKey = "windowGeometry";
    static constexpr QSize kPreferredSize{1280, 800};

    struct Saved {
        QRect geometry;
        bool maximized = false;
    };

    explicit WindowPlacement(QObject *parent = nullptr);
    ~WindowPlacement() override;

    /// The window's geometry for these available screen areas (the first is
    /// the primary screen), what was saved (if anything) and the window's
    /// minimum size. A saved geometry that no screen shows any more is
    /// dropped; one larger than its screen is cut to it and moved inside.
    static QRect place(const QList<QRect> &screens, const std::optional<QRect> &saved, QSize preferred, QSize minimum);
    static std::optional<Saved> fromJson(const QJsonObject &json);
    static QJsonObject toJson(const Saved &saved);

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);
    Preferences *preferencesObject() const;
    void setPreferencesObject(Preferences *object);

    /// Places the window and shows it; from then on its geometry is remembered.
    Q_INVOKABLE void show();
    /// Writes the current geometry now (also done shortly after every change).
    Q_INVOKABLE void remember();

signals:
    void windowChanged();
    void preferencesChanged();

private:
    void scheduleRemember();

    QPointer<QQuickWindow> m_window;
    QPointer<Preferences> m_preferences;
    QTimer m_debounce;
    bool m_shown = false;
    // The last geometry while not maximised: restored when un-maximising.
    QRect m_normal;
};
