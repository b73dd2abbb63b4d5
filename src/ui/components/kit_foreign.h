#pragma once

#include "navigation/drawer_destination.h"
#include "navigation/screen_registry.h"
#include "ui/components/drawer_menu.h"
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
