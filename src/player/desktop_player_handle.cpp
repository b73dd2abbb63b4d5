/*
 * Answers QML script calls with a signal instead of a coroutine, and hands each posted page
 * message to two signals.
 */
#include "player/desktop_player_handle.h"

#include "player/bridge_policy.h"

#include <QPointer>

void DesktopPlayerHandle::executeScriptAsync(int requestId, const QString &script)
{
    runForQml(requestId, script);
}

QCoro::Task<> DesktopPlayerHandle::runForQml(int requestId, QString script)
{
    // The handle may be destroyed while the script runs, and only the guarded pointer can tell
    // afterwards.
    QPointer<DesktopPlayerHandle> self(this);
    bool ok = false;
    QVariant result;
    try {
        const auto value = co_await executeScript(script);
        ok = value.has_value();
        if (value)
            result = value->toVariant();
    } catch (...) { }
    // An exception and a missing value both arrive as ok false with an invalid result.
    if (self)
        Q_EMIT self->scriptFinished(requestId, ok, result);
}

void DesktopPlayerHandle::deliverPosted(const QJsonValue &posted)
{
    const BridgePolicy::Message m = BridgePolicy::unwrap(posted);
    Q_EMIT webMessage(m.value);
    // An unreadable envelope names an origin nobody trusts.
    Q_EMIT bridgeMessage(m.value, m.malformed ? m.frameOrigins + QStringList{QString()} : m.frameOrigins);
}
