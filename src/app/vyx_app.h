#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class Preferences;
class QQmlEngine;
class QJSEngine;

/// Composition root: holds the shared long-lived objects that start-up
/// built and hands them to every screen. Owns nothing itself.
class VyxApp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
public:
    struct Shared {
        Preferences *preferences = nullptr;
    };

    /// Called once by start-up before the QML engine loads.
    static void install(const Shared &shared);
    static VyxApp *instance();
    static VyxApp *create(QQmlEngine *, QJSEngine *);

    QString title() const { return QStringLiteral("VYX"); }
    QString version() const;
    Preferences *preferences() const { return m_shared.preferences; }

private:
    explicit VyxApp(const Shared &shared) : m_shared(shared) {}
    Shared m_shared;
};
