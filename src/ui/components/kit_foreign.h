#pragma once

#include "ui/components/drawer_menu.h"
#include "ui/components/wrap_grid_layout.h"

#include <QtQml/qqml.h>

// QML names of the kit's C++ helpers that live in vyx_screens.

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
