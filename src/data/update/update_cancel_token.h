#pragma once

#include <QObject>
#include <QString>

/// Cancels a running installer download. The owner cancels it with a reason
/// ("retry", "dispose"); the download aborts its request and deletes its file.
class UpdateCancelToken : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void cancel(const QString &reason = {});
    bool isCanceled() const { return m_canceled; }
    QString reason() const { return m_reason; }

Q_SIGNALS:
    void canceled(const QString &reason);

private:
    bool m_canceled = false;
    QString m_reason;
};
