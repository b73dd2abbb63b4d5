#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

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
    /// starts through activated(). False when another one runs and took the
    /// arguments. Blocks for at most a few seconds (before the event loop).
    bool claim(const QStringList &arguments);

    /// Why claim() could neither reach a running instance nor listen; empty
    /// when it did one of them.
    QString errorString() const { return m_error; }

Q_SIGNALS:
    /// A later start of the client, with its arguments (program name first).
    void activated(const QStringList &arguments);

private:
    bool handOver(const QStringList &arguments);
    void receive();

    QString m_key;
    QString m_error;
    QLocalServer *m_server = nullptr;
};
