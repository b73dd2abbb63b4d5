#include "core/cancel_token.h"

CancelToken::CancelToken(QObject *parent) : QObject(parent) { }

void CancelToken::cancel(const QString &reason)
{
    if (m_canceled)
        return;
    m_canceled = true;
    m_reason = reason;
    Q_EMIT canceled(reason);
}
