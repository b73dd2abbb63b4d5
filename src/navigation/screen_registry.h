#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

/// Which screens exist and where their QML lives: screen name (as the route
/// table names it) to the address of its QML file. The shell loads screens
/// by address, so one screen that fails to load cannot take it down; a
/// route whose screen is not listed shows the not-built page.
class ScreenRegistry : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// The screen's QML address; empty when no such screen is built.
    Q_INVOKABLE static QUrl urlFor(const QString &screen);
    /// Every listed screen's name, in the registry's order.
    static QStringList screens();
    /// True when the location the drawer code leads to has a built screen.
    Q_INVOKABLE static bool hasScreenForDrawer(int code);
};
