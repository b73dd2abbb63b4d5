/*
 * Maps the screen names the route table uses to QML addresses and tells whether a screen can be
 * shown. The lookup goes through a constant list and then checks that the QML file is among the
 * running program's resources, so a listed name can still yield an empty address. The drawer check
 * chains the router's code-to-location step, RouteTable::resolve() and this lookup.
 */
#include "navigation/screen_registry.h"

#include "navigation/app_router.h"
#include "navigation/route_table.h"

#include <QFile>

namespace {

struct ScreenEntry {
    const char *screen;
    const char *url;
};

// One line per built screen; the address is the one its QML module gives it.
constexpr ScreenEntry kScreens[] = {
    {"HomeScreen", "qrc:/Vyx/Screens/Home/HomeScreen.qml"},
    {"FavoritesScreen", "qrc:/Vyx/Screens/Favorites/FavoritesScreen.qml"},
    {"HistoryScreen", "qrc:/Vyx/Screens/History/HistoryScreen.qml"},
    {"PlaylistScreen", "qrc:/Vyx/Screens/Playlist/PlaylistScreen.qml"},
    {"SubscriptionsScreen", "qrc:/Vyx/Screens/Subscriptions/SubscriptionsScreen.qml"},
    {"CollectionsScreen", "qrc:/Vyx/Screens/Collections/CollectionsScreen.qml"},
    {"CollectionScreen", "qrc:/Vyx/Screens/Collection/CollectionScreen.qml"},
    {"CastScreen", "qrc:/Vyx/Screens/Cast/CastScreen.qml"},
    {"ProfileScreen", "qrc:/Vyx/Screens/Profile/ProfileScreen.qml"},
    {"DownloadsScreen", "qrc:/Vyx/Screens/Downloads/DownloadsScreen.qml"},
    {"UpdateScreen", "qrc:/Vyx/Screens/Update/UpdateScreen.qml"},
    {"AboutScreen", "qrc:/Vyx/Screens/About/AboutScreen.qml"},
    {"TvChannelsScreen", "qrc:/Vyx/Screens/Tvchannels/TvChannelsScreen.qml"},
    {"TvGuideScreen", "qrc:/Vyx/Screens/Tvguide/TvGuideScreen.qml"},
    {"NativePlayerScreen", "qrc:/Vyx/Screens/Nativeplayer/NativePlayerScreen.qml"},
    {"PlayerScreen", "qrc:/Vyx/Screens/Player/PlayerScreen.qml"},
    {"DetailsScreen", "qrc:/Vyx/Screens/Details/DetailsScreen.qml"},
};

} // namespace

QUrl ScreenRegistry::urlFor(const QString &screen)
{
    for (const ScreenEntry &entry : kScreens) {
        if (screen != QLatin1String(entry.screen))
            continue;
        // A program that does not link the screen's module (a test, a tool)
        // has no such resource: it shows the not-built page instead.
        const QString url = QString::fromLatin1(entry.url);
        // mid(3) turns "qrc:/Vyx/..." into ":/Vyx/...", the form in which QFile finds embedded
        // resources.
        if (!QFile::exists(url.mid(3)))
            return {};
        return QUrl(url);
    }
    return {};
}

// Lists names without the resource check, so urlFor() may still return an empty address for one of
// them.
QStringList ScreenRegistry::screens()
{
    QStringList names;
    for (const ScreenEntry &entry : kScreens)
        names.append(QString::fromLatin1(entry.screen));
    return names;
}

// An empty location ends the test first. A location no row matches resolves to "NotFoundScreen",
// which is not in kScreens, so it counts as not built.
bool ScreenRegistry::hasScreenForDrawer(int code)
{
    const QString location = AppRouter::drawerLocation(code);
    return !location.isEmpty() && !urlFor(RouteTable::resolve(location).screen).isEmpty();
}
