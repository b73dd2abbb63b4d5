/*
 * Sends notifications over the D-Bus session bus and passes picked actions back to the
 * application. notify() remembers each id the service returns, and the slot for the service's
 * signal uses that list to drop actions of other programs. Without VYX_HAVE_DBUS the methods
 * shrink to stubs that report no service.
 */
#include "state/desktop_notifier.h"

#include <QLoggingCategory>

#if defined(VYX_HAVE_DBUS)
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QVariantMap>
#endif

Q_LOGGING_CATEGORY(lcNotifier, "vyx.notifier")

namespace {

#if defined(VYX_HAVE_DBUS)
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
constexpr int kExpireDefault = -1;
#endif

// Ids the service reuses after a while; keep only recent ones.
constexpr int kRememberedIds = 64;

} // namespace

DesktopNotifier::DesktopNotifier(QObject *parent) : QObject(parent)
{
#if defined(VYX_HAVE_DBUS)
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        m_connected =
            bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    }
#endif
}

DesktopNotifier::~DesktopNotifier() = default;

bool DesktopNotifier::available() const
{
#if defined(VYX_HAVE_DBUS)
    QDBusConnection bus = QDBusConnection::sessionBus();
    // bus.interface() is null without a connection, so both are checked before it is used.
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(kService);
    if (registered.isValid() && registered.value())
        return true;
    // A service started on demand is not registered until the first call.
    const QDBusReply<QStringList> activatable = bus.interface()->call(QStringLiteral("ListActivatableNames"));
    return activatable.isValid() && activatable.value().contains(kService);
#else
    return false;
#endif
}

uint DesktopNotifier::notify(const QString &title, const QString &body, const QList<std::pair<QString, QString>> &actions)
{
#if defined(VYX_HAVE_DBUS)
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return 0;
    QStringList flatActions;
    // The service expects one flat list of alternating keys and labels: a pair ("default", "Open")
    // becomes "default", "Open".
    for (const auto &[key, label] : actions)
        flatActions << key << label;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // Order and types must match the Notify signature, hence uint(0); that zero asks for a new
    // notification instead of replacing one.
    call << QStringLiteral("VYX") << uint(0) << QStringLiteral("vyx") << title << body << flatActions
         << QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral("vyx")}} << kExpireDefault;
    // Blocks the calling thread for up to 2000 ms; a timeout ends in the error branch and returns
    // 0 like a refusal.
    const QDBusReply<uint> reply = bus.call(call, QDBus::Block, 2000);
    if (!reply.isValid()) {
        qCWarning(lcNotifier) << "notifier: the notification service refused:" << reply.error().message();
        return 0;
    }
    const uint id = reply.value();
    m_posted.append(id);
    // With 64 ids held, the next one pushes out the oldest, whose actions are ignored from then
    // on.
    if (m_posted.size() > kRememberedIds)
        m_posted.removeFirst();
    return id;
#else
    Q_UNUSED(title)
    Q_UNUSED(body)
    Q_UNUSED(actions)
    return 0;
#endif
}

void DesktopNotifier::onActionInvoked(uint id, const QString &actionKey)
{
    // The signal is broadcast to every client; answer only our own.
    if (m_posted.contains(id))
        Q_EMIT actionInvoked(id, actionKey);
}
