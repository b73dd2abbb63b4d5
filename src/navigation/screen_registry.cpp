#include "navigation/screen_registry.h"

#include "navigation/app_router.h"
#include "navigation/route_table.h"

namespace {

struct ScreenEntry {
    const char *screen;
    const char *url;
};

// One line per built screen; the address is the one its QML module gives it.
constexpr ScreenEntry kScreens[] = {
    {"HomeScreen", "qrc:/Vyx/Screens/Home/HomeScreen.qml"},
};

} // namespace

QUrl ScreenRegistry::urlFor(const QString &screen)
{
    for (const ScreenEntry &entry : kScreens) {
        if (screen == QLatin1String(entry.screen))
            return QUrl(QString::fromLatin1(entry.url));
    }
    return {};
}

bool ScreenRegistry::hasScreenForDrawer(int code)
{
    const QString location = AppRouter::drawerLocation(code);
    return !location.isEmpty() && !urlFor(RouteTable::resolve(location).screen).isEmpty();
}
