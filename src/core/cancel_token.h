#pragma once

#include <QObject>
#include <QString>

/// Cancels one running transfer (a download, the installer download). The
/// owner cancels it with a reason ("retry", "dispose"); a pending request is
/// aborted and the reading loop stops at its next chunk.
class CancelToken : public QObject {
    Q_OBJECT
public:
    explicit CancelToken(QObject *parent = nullptr);

    void cancel(const QString &reason = {});
    bool isCanceled() const { return m_canceled; }
    QString reason() const { return m_reason; }

Q_SIGNALS:
    void canceled(const QString &reason);

private:
    bool m_canceled = false;
    QString m_reason;
};
