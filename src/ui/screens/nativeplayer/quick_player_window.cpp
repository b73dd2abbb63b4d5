/*
 * Switches a QWindow in and out of full screen, going back to maximized or normal by the state
 * saved on entry, and throws once the window is gone.
 */
#include "ui/screens/nativeplayer/quick_player_window.h"

#include <stdexcept>

bool QuickPlayerWindow::isFullScreen() const
{
    return m_window && (m_window->windowStates() & Qt::WindowFullScreen);
}

void QuickPlayerWindow::setFullScreen(bool on)
{
    if (!m_window)
        throw std::runtime_error("no window");
    if (on == isFullScreen())
        return;
    if (on) {
        m_before = m_window->windowStates() & ~Qt::WindowFullScreen;
        m_window->showFullScreen();
    } else if (m_before & Qt::WindowMaximized) {
        m_window->showMaximized();
    } else {
        m_window->showNormal();
    }
}
