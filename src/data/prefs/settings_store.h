#pragma once

#include "core/atomic_file.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMutex>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <optional>

/// Key-value settings in one JSON file. Values live in memory; every change
/// is written in the background through AtomicFile, so a crash or a full disk
/// never leaves a half-written file. Keys are stored under the prefix "vyx.".
class SettingsStore {
public:
    static constexpr const char *kPrefix = "vyx.";

    /// Loads the file (absent: empty). A damaged file is renamed aside with a
    /// log line and the store starts empty.
    explicit SettingsStore(QString filePath);
    ~SettingsStore();

    std::optional<QJsonValue> value(const QString &key) const;
    bool contains(const QString &key) const { return value(key).has_value(); }
    void setValue(const QString &key, const QJsonValue &value);
    void remove(const QString &key);

    /// Waits until every change made so far is on disk.
    void flush();

    QString filePath() const { return m_path; }

    /// Called on the writer's thread for every write that failed (the file
    /// keeps its old bytes; the values stay changed in memory).
    void setWriteFailureHandler(std::function<void(const FileWriteFailure &)> handler);
    /// The failure of the latest write, or none when it succeeded.
    std::optional<FileWriteFailure> lastWriteFailure() const;

private:
    void load();
    void scheduleWrite();
    void writePending();

    QString m_path;
    QJsonObject m_file; // the whole file, prefixed keys and anything else found there
    QThreadPool m_pool;
    mutable QMutex m_mutex;
    std::optional<FileWriteFailure> m_lastFailure;
    std::function<void(const FileWriteFailure &)> m_onWriteFailure;
    std::optional<QByteArray> m_pending;
    bool m_writerRunning = false;
};
