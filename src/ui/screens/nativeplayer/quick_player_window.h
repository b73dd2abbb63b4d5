#pragma once

#include "player/fullscreen_window.h"

#include <QPointer>
#include <QWindow>

/// The application window: full screen on and off, remembering the state
/// to go back to.
class QuickPlayerWindow : public FullScreenWindow {
public:
    explicit QuickPlayerWindow(QWindow *window) : m_window(window) { }
    bool isFullScreen() const override;
    void setFullScreen(bool on) override;
    QWindow *window() const { return m_window; }

private:
    QPointer<QWindow> m_window;
    Qt::WindowStates m_before = Qt::WindowNoState;
};
