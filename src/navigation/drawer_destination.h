#pragma once

#include <QObject>

/// The side drawer's destination codes, shared by the router, the drawer menu
/// and the screens (QML sees them as DrawerDestination.Downloads, ...).
/// Codes 0 and below are the top-level sections, each replacing the stack;
/// positive codes push a page. Faq never leaves the drawer.
class DrawerDestination : public QObject {
    Q_OBJECT
public:
    enum Code {
        Videos = 0,
        TvChannels = -1,
        Collections = -2,
        Settings = 1,
        History = 2,
        Subscriptions = 3,
        Favorites = 4,
        Downloads = 5,
        Playlist = 6, ///< no drawer item; reachable by code only
        Faq = 8,
        About = 10,
    };
    Q_ENUM(Code)
};
