/*
 * Ties the download manager to the desktop's media controls and notifications, and turns what the
 * user does there into a raised window or a jump to the downloads screen. The callbacks run with
 * the manager as their context, so they end with it. The engine and router are held through
 * QPointer because they may go first; a callback then skips the part it can no longer do.
 */
#include "app/desktop_integration.h"

#include "data/downloads/movie_download_manager.h"
#include "navigation/app_router.h"
#include "navigation/drawer_destination.h"
#include "state/desktop_notifier.h"
#include "state/download_notifications.h"
#include "state/media_session.h"
#include "state/mpris_service.h"

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QWindow>

namespace {

// The route of the downloads screen, as the drawer opens it.
constexpr const char *kDownloadsLocation = "/c";

QWindow *mainWindow(const QPointer<QQmlApplicationEngine> &engine)
{
    // Null when the engine is gone, has no root yet, or its first root is not a window; callers
    // must check.
    if (!engine || engine->rootObjects().isEmpty())
        return nullptr;
    return qobject_cast<QWindow *>(engine->rootObjects().first());
}

void bringForward(QWindow *window)
{
    if (!window)
        return;
    window->show();
    window->raise();
    window->requestActivate();
}

} // namespace

void DesktopIntegration::install(QQmlApplicationEngine &engine, MovieDownloadManager *downloads, AppRouter *router)
{
    QPointer<QQmlApplicationEngine> owner(&engine);
    QPointer<AppRouter> routes(router);

    auto *sessions = new MediaSessions(downloads);
    MediaSessions::install(sessions);
    auto *mpris = new MprisService(sessions, downloads);
    QObject::connect(mpris, &MprisService::raiseRequested, downloads, [owner] { bringForward(mainWindow(owner)); });

    auto *notifier = new DesktopNotifier(downloads);
    auto *notifications = new DownloadNotifications(downloads, notifier, downloads);
    notifications->setWatching([owner, routes] {
        QWindow *window = mainWindow(owner);
        return window && window->isActive() && routes && routes->location() == QLatin1String(kDownloadsLocation);
    });
    QObject::connect(notifications, &DownloadNotifications::openDownloadsRequested, downloads, [owner, routes] {
        // Without a router the window still comes forward, on whatever screen it shows.
        if (routes)
            routes->navigateAppDrawerDestination(int(DrawerDestination::Downloads));
        bringForward(mainWindow(owner));
    });
}
