#pragma once

#include "data/downloads/movie_download_manager.h"
#include "data/prefs/preferences.h"
#include "data/repository/main_repository.h"
#include "navigation/app_router.h"
#include "navigation/drawer_destination.h"
#include "navigation/screen_registry.h"
#include "ui/components/drawer_menu.h"
#include "state/app_view_model.h"
#include "state/livetv/tv_reminders.h"
#include "ui/components/wrap_grid_layout.h"

#include <QtQml/qqml.h>

// QML names of the kit's C++ helpers that stay free of QML macros.

struct WrapGridLayoutForeign {
    Q_GADGET
    QML_FOREIGN(WrapGridLayout)
    QML_NAMED_ELEMENT(AppWrapGridLayout)
};

struct DrawerMenuForeign {
    Q_GADGET
    QML_FOREIGN(DrawerMenu)
    QML_NAMED_ELEMENT(DrawerMenu)
};

// DrawerDestination.Videos, ... for the drawer and the screens.
struct DrawerDestinationForeign {
    Q_GADGET
    QML_FOREIGN(DrawerDestination)
    QML_NAMED_ELEMENT(DrawerDestination)
    QML_UNCREATABLE("Holds the drawer's destination codes only")
};

struct ScreenRegistryForeign {
    Q_GADGET
    QML_FOREIGN(ScreenRegistry)
    QML_NAMED_ELEMENT(ScreenRegistry)
    QML_SINGLETON
};

// The shared objects start-up builds (VyxApp holds them): named so that the
// shell and the screens hold them in typed properties.
struct PreferencesForeign {
    Q_GADGET
    QML_FOREIGN(Preferences)
    QML_NAMED_ELEMENT(Preferences)
    QML_UNCREATABLE("Built once by start-up")
};

struct MainRepositoryForeign {
    Q_GADGET
    QML_FOREIGN(MainRepository)
    QML_NAMED_ELEMENT(MainRepository)
    QML_UNCREATABLE("Built once by start-up")
};

struct AppViewModelForeign {
    Q_GADGET
    QML_FOREIGN(AppViewModel)
    QML_NAMED_ELEMENT(AppViewModel)
    QML_UNCREATABLE("Built once by start-up")
};

struct TvRemindersForeign {
    Q_GADGET
    QML_FOREIGN(TvReminders)
    QML_NAMED_ELEMENT(TvReminders)
    QML_UNCREATABLE("Built once by start-up")
};

struct MovieDownloadManagerForeign {
    Q_GADGET
    QML_FOREIGN(MovieDownloadManager)
    QML_NAMED_ELEMENT(MovieDownloadManager)
    QML_UNCREATABLE("Built once by start-up")
};

struct AppRouterForeign {
    Q_GADGET
    QML_FOREIGN(AppRouter)
    QML_NAMED_ELEMENT(AppRouter)
    QML_UNCREATABLE("Built once by start-up")
};
