#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QMutex>
#include <QString>
#include <QThreadPool>
#include <memory>
#include <optional>

/// Key-value settings in one JSON file. Values live in memory; every change
/// is written in the background through QSaveFile, so a crash never leaves a
/// half-written file. Keys are stored under the prefix "vyx.".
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

private:
    void load();
    void scheduleWrite();
    void writePending();

    QString m_path;
    QJsonObject m_file;  // the whole file, prefixed keys and anything else found there
    QThreadPool m_pool;
    QMutex m_mutex;
    std::optional<QByteArray> m_pending;
    bool m_writerRunning = false;
};
