/*
 * Latches the first cancel; flag and reason are set before listeners hear the signal.
 */
#include "data/downloads/download_cancel_token.h"

DownloadCancelToken::DownloadCancelToken(QObject *parent) : QObject(parent) {}

void DownloadCancelToken::cancel(const QString &reason)
{
    if (m_canceled)
        return;
    m_canceled = true;
    m_reason = reason;
    Q_EMIT canceled();
}
