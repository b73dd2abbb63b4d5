#pragma once
// Frame timing, clocks and resident memory shared by the UI figures: the
// client's (vyx-ui-snapshot --bench) and the toolkit's floor (vyx-ui-floor).
#include <QFile>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QQuickWindow>
#include <QString>
#include <QThread>
#include <algorithm>
#include <ctime>
#include <vector>

namespace uibench {

inline qint64 threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

inline qint64 wallNs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

/// VmRSS of this process in KiB, -1 when unknown.
inline qint64 residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

struct FrameStats {
    std::vector<double> frames; // between swaps, ms
    // With the basic (single-threaded) render loop these three split each
    // frame: animations, events and polish (delegates); synchronising the
    // scene graph (new textures and nodes); rendering and swapping.
    std::vector<double> gui;
    std::vector<double> guiCpu; // the same on the GUI thread's CPU clock: what a busy machine cannot inflate
    std::vector<double> sync;
    std::vector<double> render;

    static double pct(std::vector<double> v, double p)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
    }
    static double worst(const std::vector<double> &v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
    static QString part(const char *name, const std::vector<double> &v)
    {
        return QStringLiteral(" | %1_ms median=%2 worst=%3")
            .arg(QLatin1String(name))
            .arg(pct(v, 0.5), 0, 'f', 1)
            .arg(worst(v), 0, 'f', 1);
    }
    QString describe() const
    {
        const long over50 = std::count_if(frames.begin(), frames.end(), [](double f) { return f > 50; });
        return QStringLiteral("frames=%1 frame_ms median=%2 p99=%3 worst=%4 over_50ms=%5")
                   .arg(frames.size())
                   .arg(pct(frames, 0.5), 0, 'f', 1)
                   .arg(pct(frames, 0.99), 0, 'f', 1)
                   .arg(worst(frames), 0, 'f', 1)
                   .arg(over50)
            + part("gui", gui) + part("gui_cpu", guiCpu) + part("sync", sync) + part("render", render);
    }
};

/// Timestamps of every frame of a window. With the threaded render loop the
/// render signals come from the render thread, hence the lock.
class FrameProbe {
public:
    explicit FrameProbe(QQuickWindow *window) : m_window(window) { }
    ~FrameProbe() { disconnectAll(); }

    /// redrawAlways: ask for the next frame as soon as one is shown.
    void start(bool redrawAlways)
    {
        disconnectAll();
        m_stats = {};
        m_lastSwap = m_lastSwapCpu = m_animated = m_renderStart = 0;
        const auto direct = Qt::DirectConnection;
        m_connections = {
            QObject::connect(
                m_window, &QQuickWindow::afterAnimating, m_window,
                [this] {
                    QMutexLocker lock(&m_mutex);
                    m_animated = wallNs();
                    if (m_lastSwap)
                        m_stats.gui.push_back(double(m_animated - m_lastSwap) / 1e6);
                    if (m_lastSwapCpu && m_guiThread == QThread::currentThread())
                        m_stats.guiCpu.push_back(double(threadCpuNs() - m_lastSwapCpu) / 1e6);
                },
                direct),
            QObject::connect(
                m_window, &QQuickWindow::beforeRendering, m_window,
                [this] {
                    QMutexLocker lock(&m_mutex);
                    m_renderStart = wallNs();
                    if (m_animated)
                        m_stats.sync.push_back(double(m_renderStart - m_animated) / 1e6);
                },
                direct),
            QObject::connect(
                m_window, &QQuickWindow::frameSwapped, m_window,
                [this, redrawAlways] {
                    const qint64 now = wallNs();
                    {
                        QMutexLocker lock(&m_mutex);
                        if (m_renderStart)
                            m_stats.render.push_back(double(now - m_renderStart) / 1e6);
                        if (m_lastSwap)
                            m_stats.frames.push_back(double(now - m_lastSwap) / 1e6);
                        m_lastSwap = now;
                        m_lastSwapCpu = m_guiThread == QThread::currentThread() ? threadCpuNs() : 0;
                    }
                    if (redrawAlways)
                        QMetaObject::invokeMethod(m_window, "update", Qt::QueuedConnection);
                },
                direct),
        };
        m_window->update();
    }
    FrameStats stop()
    {
        disconnectAll();
        QMutexLocker lock(&m_mutex);
        return m_stats;
    }

private:
    void disconnectAll()
    {
        for (const QMetaObject::Connection &c : m_connections)
            QObject::disconnect(c);
        m_connections.clear();
    }
    QQuickWindow *m_window;
    QMutex m_mutex;
    FrameStats m_stats;
    QThread *m_guiThread = QThread::currentThread();
    qint64 m_lastSwap = 0;
    qint64 m_lastSwapCpu = 0;
    qint64 m_animated = 0;
    qint64 m_renderStart = 0;
    std::vector<QMetaObject::Connection> m_connections;
};

} // namespace uibench
