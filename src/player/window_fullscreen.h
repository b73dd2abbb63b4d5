#pragma once

#include "player/fullscreen_window.h"

#include <QPointer>
#include <QWindow>

/// Full screen of a real window through its visibility: FullScreen, and back
/// to the windowed state it had before (maximized or normal).
class WindowFullscreen : public FullScreenWindow {
    Q_OBJECT
public:
    explicit WindowFullscreen(QWindow *window, QObject *parent = nullptr);

    bool isFullScreen() const override;
    void setFullScreen(bool on) override;

private:
    void visibilityChanged(QWindow::Visibility visibility);

    QPointer<QWindow> m_window;
    QWindow::Visibility m_windowed = QWindow::Windowed;
    bool m_fullScreen = false;
};
