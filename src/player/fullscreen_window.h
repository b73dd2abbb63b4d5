#pragma once

#include <QObject>

/// The window as the player screen sees it: whether it is in full screen,
/// switching full screen, and the entered/left events. Calls may throw.
class PlayerWindow : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PlayerWindow() override = default;

    virtual bool isFullScreen() const = 0;
    virtual void setFullScreen(bool on) = 0;

Q_SIGNALS:
    void fullScreenEntered();
    void fullScreenLeft();
};
