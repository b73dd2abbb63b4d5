#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QLocalServer;
class QLockFile;

/// Keeps one client per data directory: the first process claims the key
/// and listens; a later one hands it its arguments and ends, and the first
/// brings its window forward.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString key, QObject *parent = nullptr);
    ~SingleInstance() override;

    /// The key of the client that keeps its data in dataDirectory.
    static QString keyFor(const QString &dataDirectory);

    /// True when this process is the first one: it then receives later
    /// starts through activated(). False when another one runs: it took the
    /// arguments, or it is busy and did not answer in time (busy()). While
    /// the first one lives its socket is never taken away, so a later start
    /// reaches it again. Blocks for at most kAnswerMs (before the event loop).
    bool claim(const QStringList &arguments);

    /// claim() found a running client that did not answer in time.
    bool busy() const { return m_busy; }

    /// Why claim() could neither reach a running instance nor listen; empty
    /// when it did one of them.
    QString errorString() const { return m_error; }

    /// How long a later start waits for a busy first one.
    static inline int answerMs = 10000;

Q_SIGNALS:
    /// A later start of the client, with its arguments (program name first).
    void activated(const QStringList &arguments);

private:
    bool handOver(const QStringList &arguments);
    void receive();

    QString m_key;
    QString m_error;
    bool m_busy = false;
    QLocalServer *m_server = nullptr;
    /// Held for the whole run by the first client: who holds it is alive.
    std::unique_ptr<QLockFile> m_holder;
};
