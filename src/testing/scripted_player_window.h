#pragma once

#include "player/fullscreen_window.h"

#include <QStringList>
#include <stdexcept>

/// A window without a screen: it switches full screen at once and reports
/// it like a real one; it can be told to fail when asked.
class ScriptedPlayerWindow : public FullScreenWindow {
    Q_OBJECT
public:
    using FullScreenWindow::FullScreenWindow;

    bool isFullScreen() const override
    {
        if (failing)
            throw std::runtime_error("the window manager does not answer");
        return m_fullScreen;
    }
    void setFullScreen(bool on) override
    {
        calls << (on ? QStringLiteral("on") : QStringLiteral("off"));
        if (failing)
            throw std::runtime_error("the window manager does not answer");
        userChanges(on);
    }
    /// The full screen changes by itself (the user, the system).
    void userChanges(bool on)
    {
        if (on == m_fullScreen)
            return;
        m_fullScreen = on;
        if (on)
            Q_EMIT fullScreenEntered();
        else
            Q_EMIT fullScreenLeft();
    }

    bool failing = false;
    QStringList calls;

private:
    bool m_fullScreen = false;
};
