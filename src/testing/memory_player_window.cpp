/*
 * Keeps the full-screen state in a flag, left unchanged when a switch fails.
 */
#include "testing/memory_player_window.h"

#include <stdexcept>

void MemoryPlayerWindow::setFullScreen(bool on)
{
    if (fail)
        throw std::runtime_error("window manager unavailable");
    fullScreen = on;
}
