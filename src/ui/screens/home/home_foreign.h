#pragma once

#include "ui/screens/home/home_view_model.h"
#include "ui/screens/home/movie_list_model.h"

#include <QtQml/qqml.h>

// QML names of the home screen's controller types (the classes stay free of QML macros).

struct HomeViewModelForeign {
    Q_GADGET
    QML_FOREIGN(HomeViewModel)
    QML_NAMED_ELEMENT(HomeViewModel)
};

struct MovieListModelForeign {
    Q_GADGET
    QML_FOREIGN(MovieListModel)
    QML_NAMED_ELEMENT(MovieListModel)
    QML_UNCREATABLE("Owned by HomeViewModel")
};
