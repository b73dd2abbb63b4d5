/*
 * Decides whether a posted page message counts, by comparing hosts. The constructor collects the
 * host list once; unwrap() or unwrapData() separates a message from the frame origins added by the
 * relay, and accepts() then checks the top page and each of those origins against the list.
 */
#include "player/bridge_policy.h"

#include "core/app_config.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {
const QString kRelayed = QStringLiteral("__vyxRelayedFrom");

// Empty for any scheme other than http(s), which trusts() takes as a refusal.
QString hostOf(const QString &address)
{
    const QUrl url(address.trimmed());
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QString();
    return url.host().toLower();
}
} // namespace

BridgePolicy::BridgePolicy(const QString &watchUrl)
{
    // With neither host set the list stays empty and trusts() refuses everything.
    const QString player = AppConfig::instance().playerPagesHost.trimmed().toLower();
    if (!player.isEmpty())
        m_hosts << player;
    const QString watch = hostOf(watchUrl);
    if (!watch.isEmpty() && !m_hosts.contains(watch))
        m_hosts << watch;
}

BridgePolicy::Message BridgePolicy::unwrap(const QJsonValue &posted)
{
    if (!posted.isObject() || !posted.toObject().contains(kRelayed))
        return {posted, {}, false};
    const QJsonObject envelope = posted.toObject();
    Message m{envelope.value(QStringLiteral("message")), {}, false};
    for (const QJsonValue origin : envelope.value(kRelayed).toArray()) {
        if (!origin.isString()) {
            m.malformed = true;
            continue;
        }
        m.frameOrigins << origin.toString();
    }
    // A relay key holding no list, or an empty one, ends here: toArray() gives an empty array for
    // both.
    if (m.frameOrigins.isEmpty())
        m.malformed = true;
    return m;
}

BridgePolicy::Message BridgePolicy::unwrapData(const QJsonValue &data)
{
    if (!data.isObject() || !data.toObject().contains(kRelayed))
        return {data, {}, false};
    // The key sits inside the record itself here; take() removes it so the value is the plain
    // record, and re-wrapping reuses the checks of unwrap().
    QJsonObject record = data.toObject();
    const QJsonValue origins = record.take(kRelayed);
    Message m = unwrap(QJsonObject{{kRelayed, origins}, {QStringLiteral("message"), record}});
    return m;
}

bool BridgePolicy::trusts(const QString &urlOrOrigin) const
{
    const QString host = hostOf(urlOrOrigin);
    if (host.isEmpty())
        return false;
    // The added dot demands a whole label: with "b.test" listed, "a.b.test" matches and "ab.test"
    // does not.
    for (const QString &trusted : m_hosts)
        if (host == trusted || host.endsWith(QLatin1Char('.') + trusted))
            return true;
    return false;
}

bool BridgePolicy::accepts(const QString &topUrl, const Message &message) const
{
    if (message.malformed || !trusts(topUrl))
        return false;
    for (const QString &origin : message.frameOrigins)
        if (!trusts(origin))
            return false;
    return true;
}

bool BridgePolicy::opensInDesktopBrowser(const QUrl &url, bool userInitiated)
{
    const QString scheme = url.scheme().toLower();
    return userInitiated && url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
