#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

/// A periodic timer; tests and the command line replace it with one they fire by hand.
class PlayerTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PlayerTimer() override = default;

    virtual void start(int intervalMs, std::function<void()> tick)
    {
        m_tick = std::move(tick);
        if (!m_timer) {
            m_timer = new QTimer(this);
            connect(m_timer, &QTimer::timeout, this, [this] {
                if (m_tick)
                    m_tick();
            });
        }
        m_timer->start(intervalMs);
    }
    virtual void stop()
    {
        if (m_timer)
            m_timer->stop();
    }
    virtual bool isActive() const { return m_timer && m_timer->isActive(); }

private:
    QTimer *m_timer = nullptr;
    std::function<void()> m_tick;
};
