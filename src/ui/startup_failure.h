#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// What the small window shows when start-up stops: why, where the data
/// folder is, and what the user can do (close, read the log, or, for a
/// damaged database, start with an empty one).
class StartupFailure : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by start-up when it stops")
    Q_PROPERTY(QString reason READ reason CONSTANT)
    Q_PROPERTY(QString dataDirectory READ dataDirectory CONSTANT)
    Q_PROPERTY(QString logFile READ logFile CONSTANT)
    Q_PROPERTY(bool canStartEmpty READ canStartEmpty CONSTANT)
public:
    StartupFailure(QString reason, QString dataDirectory, QString logFile, bool canStartEmpty, QObject *parent = nullptr);

    QString reason() const { return m_reason; }
    QString dataDirectory() const { return m_dataDirectory; }
    QString logFile() const { return m_logFile; }
    bool canStartEmpty() const { return m_canStartEmpty; }

    Q_INVOKABLE void close() { emit closeRequested(); }
    Q_INVOKABLE void startEmpty();
    /// Opens the log in the desktop's viewer (nothing when there is none yet).
    Q_INVOKABLE void openLog() const;

signals:
    void closeRequested();
    void startEmptyRequested();

private:
    QString m_reason;
    QString m_dataDirectory;
    QString m_logFile;
    bool m_canStartEmpty;
};
