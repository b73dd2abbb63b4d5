/*
 * Hooks into a window's event delivery and offers its key presses to a handler, for as long as
 * both the filter and the window exist.
 */
#include "ui/screens/player/window_key_filter.h"

#include <QKeyEvent>
#include <QWindow>

WindowKeyFilter::WindowKeyFilter(QWindow *window, Handler handler, QObject *parent)
    : QObject(parent), m_window(window), m_handler(std::move(handler))
{
    if (m_window)
        m_window->installEventFilter(this);
}

WindowKeyFilter::~WindowKeyFilter()
{
    // The window may have been destroyed first; the weak pointer is then null.
    if (m_window)
        m_window->removeEventFilter(this);
}

bool WindowKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::KeyPress && m_handler) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Returning true ends delivery; a refused key continues to the window as usual.
        if (m_handler(key->key(), key->isAutoRepeat()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}
