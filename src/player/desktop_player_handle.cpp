/*
 * Lets QML run a script without awaiting it: the coroutine waits for executeScript and answers
 * through scriptFinished, where ok is false for a missing value and for an exception alike.
 */
#include "player/desktop_player_handle.h"

#include <QPointer>

void DesktopPlayerHandle::executeScriptAsync(int requestId, const QString &script)
{
    runForQml(requestId, script);
}

QCoro::Task<> DesktopPlayerHandle::runForQml(int requestId, QString script)
{
    QPointer<DesktopPlayerHandle> self(this);
    bool ok = false;
    QVariant result;
    try {
        const auto value = co_await executeScript(script);
        ok = value.has_value();
        if (value)
            result = value->toVariant();
    } catch (...) {
    }
    // The handle may have been destroyed during the wait.
    if (self)
        Q_EMIT self->scriptFinished(requestId, ok, result);
}
