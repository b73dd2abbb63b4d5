#pragma once

#include "player/fullscreen_window.h"

/// A window in memory for the live player (tests, the command line): it
/// switches at once and can be told to fail.
class MemoryPlayerWindow : public FullScreenWindow {
public:
    bool fullScreen = false;
    bool fail = false;
    bool isFullScreen() const override { return fullScreen; }
    void setFullScreen(bool on) override;
};
