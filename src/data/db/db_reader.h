#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QThread>
#include <any>
#include <functional>

/// A reader thread with its own read-only connection to the database file.
/// Feeds run their queries here so a long list never stalls the UI thread;
/// WAL journaling lets these reads run beside the UI thread's writes.
class DbReader : public QObject {
    Q_OBJECT
public:
    explicit DbReader(QString filePath, QObject *parent = nullptr);
    ~DbReader() override;

    /// Runs job on the reader thread with its connection. Results go back
    /// by posting to a context object on the UI thread.
    void submit(std::function<void(QSqlDatabase &)> job);
    /// Destroys values on the reader thread: freeing a long list of records
    /// takes longer than the UI thread can spare within a frame.
    void drop(std::any values);

private:
    QString m_filePath;
    QString m_connectionName;
    QThread m_thread;
    QObject *m_worker = nullptr; // lives on m_thread
};
