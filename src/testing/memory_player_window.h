#pragma once

/// The window's full-screen switch as the live player sees it.
class PlayerWindow {
public:
    virtual ~PlayerWindow() = default;
    virtual bool isFullScreen() const = 0;
    /// May throw std::exception when the window manager refuses.
    virtual void setFullScreen(bool on) = 0;
};

/// A window in memory (tests, the command line).
class MemoryPlayerWindow : public PlayerWindow {
public:
    bool fullScreen = false;
    bool fail = false;
    bool isFullScreen() const override { return fullScreen; }
    void setFullScreen(bool on) override;
};
