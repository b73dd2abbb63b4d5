#pragma once

#include "data/downloads/movie_download_manager.h"
#include "data/prefs/preferences.h"
#include "data/repository/main_repository.h"
#include "navigation/app_router.h"
#include "state/app_view_model.h"
#include "state/livetv/tv_reminders.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

/// Composition root: holds the shared long-lived objects that start-up
/// built and hands them to every screen. Owns nothing but the router.
class VyxApp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(Preferences *preferences READ preferences CONSTANT)
    Q_PROPERTY(MainRepository *repository READ repository CONSTANT)
    Q_PROPERTY(AppViewModel *appViewModel READ appViewModel CONSTANT)
    Q_PROPERTY(MovieDownloadManager *downloadManager READ downloadManager CONSTANT)
    Q_PROPERTY(AppRouter *router READ router CONSTANT)
    Q_PROPERTY(TvReminders *reminders READ reminders CONSTANT)
public:
    struct Shared {
        Preferences *preferences = nullptr;
        MainRepository *repository = nullptr;
        AppViewModel *appViewModel = nullptr;
        MovieDownloadManager *downloadManager = nullptr;
        TvReminders *reminders = nullptr;
    };

    /// Called once by start-up before the QML engine loads; creates the router.
    static void install(const Shared &shared);
    // Null until install() has run.
    static VyxApp *instance();
    static VyxApp *create(QQmlEngine *, QJSEngine *);

    QString title() const { return QStringLiteral("VYX"); }
    QString version() const;
    Preferences *preferences() const { return m_shared.preferences; }
    MainRepository *repository() const { return m_shared.repository; }
    AppViewModel *appViewModel() const { return m_shared.appViewModel; }
    MovieDownloadManager *downloadManager() const { return m_shared.downloadManager; }
    AppRouter *router() const { return m_router.get(); }
    TvReminders *reminders() const { return m_shared.reminders; }

private:
    explicit VyxApp(const Shared &shared);
    // The reminder notice answers keys before any screen (the live player
    // takes the window's keys for itself).
    bool eventFilter(QObject *watched, QEvent *event) override;
    Shared m_shared;
    std::unique_ptr<AppRouter> m_router;
};
