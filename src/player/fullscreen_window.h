#pragma once

#include <QObject>

/// The window as both players see it: whether it is in full screen,
/// switching full screen, and the entered/left events. Calls may throw
/// std::exception when the window is gone or the window manager refuses.
class FullScreenWindow : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~FullScreenWindow() override = default;

    virtual bool isFullScreen() const = 0;
    virtual void setFullScreen(bool on) = 0;

Q_SIGNALS:
    void fullScreenEntered();
    void fullScreenLeft();
};
