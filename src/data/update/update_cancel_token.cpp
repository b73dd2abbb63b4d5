/*
 * Only the first cancel counts, and its state is set before the signal so that listeners already
 * see it.
 */
#include "data/update/update_cancel_token.h"

void UpdateCancelToken::cancel(const QString &reason)
{
    if (m_canceled)
        return;
    m_canceled = true;
    m_reason = reason;
    Q_EMIT canceled(reason);
}
