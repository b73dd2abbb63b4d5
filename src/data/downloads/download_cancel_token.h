#pragma once

#include <QObject>
#include <QString>

/// Cancels one transfer: a pending request is aborted and the reading loop
/// stops at its next chunk.
class DownloadCancelToken : public QObject {
    Q_OBJECT
public:
    explicit DownloadCancelToken(QObject *parent = nullptr);

    void cancel(const QString &reason);
    bool isCanceled() const { return m_canceled; }
    QString reason() const { return m_reason; }

Q_SIGNALS:
    void canceled();

private:
    bool m_canceled = false;
    QString m_reason;
};
