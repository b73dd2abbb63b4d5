#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWindow;

/// Sees every key press of a window before the focused item (the web view
/// included) does; a press the handler takes goes no further.
class WindowKeyFilter : public QObject {
    Q_OBJECT
public:
    /// handler(key, autoRepeat) returns whether it took the key.
    using Handler = std::function<bool(int key, bool autoRepeat)>;

    WindowKeyFilter(QWindow *window, Handler handler, QObject *parent = nullptr);
    ~WindowKeyFilter() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWindow> m_window;
    Handler m_handler;
};
