/*
 * Switches a window in and out of full screen through its visibility. A request only asks the
 * window; the entered and left events come from the visibility handler, so switches made elsewhere
 * are reported too.
 */
#include "player/window_fullscreen.h"

#include <stdexcept>

WindowFullscreen::WindowFullscreen(QWindow *window, QObject *parent) : FullScreenWindow(parent), m_window(window)
{
    if (!m_window)
        return;
    // Starting from the window's real state keeps the first change from raising a false event.
    m_fullScreen = m_window->visibility() == QWindow::FullScreen;
    connect(m_window, &QWindow::visibilityChanged, this, &WindowFullscreen::visibilityChanged);
}

bool WindowFullscreen::isFullScreen() const
{
    if (!m_window)
        throw std::runtime_error("the window is gone");
    return m_window->visibility() == QWindow::FullScreen;
}

void WindowFullscreen::setFullScreen(bool on)
{
    if (!m_window)
        throw std::runtime_error("the window is gone");
    const QWindow::Visibility now = m_window->visibility();
    if (on) {
        if (now == QWindow::FullScreen)
            return;
        // Remembers where to return to; other visibilities, such as minimized, leave the earlier
        // choice in place.
        if (now == QWindow::Maximized || now == QWindow::Windowed)
            m_windowed = now;
        m_window->showFullScreen();
    } else if (now == QWindow::FullScreen) {
        if (m_windowed == QWindow::Maximized)
            m_window->showMaximized();
        else
            m_window->showNormal();
    }
}

void WindowFullscreen::visibilityChanged(QWindow::Visibility visibility)
{
    // Hidden and minimized say nothing about full screen.
    if (visibility == QWindow::Hidden || visibility == QWindow::Minimized)
        return;
    const bool full = visibility == QWindow::FullScreen;
    if (!full)
        m_windowed = visibility;
    // Maximizing a normal window gets this far without touching full screen: the state to return
    // to is updated and no event is sent.
    if (full == m_fullScreen)
        return;
    m_fullScreen = full;
    if (full)
        Q_EMIT fullScreenEntered();
    else
        Q_EMIT fullScreenLeft();
}
