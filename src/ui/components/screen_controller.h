#pragma once

#include "data/downloads/movie_download_manager.h"
#include "data/prefs/preferences.h"
#include "data/repository/main_repository.h"
#include "navigation/app_router.h"
#include "state/app_view_model.h"
#include "state/livetv/tv_reminders.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

/// Base of the screens' controllers: the shared objects that start-up builds,
/// handed over by the screen's QML as typed properties. A controller uses
/// the ones it needs; the others stay null. Guarded: QML may drop an object
/// before the controller.
class ScreenController : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(MainRepository *repository READ repository WRITE setRepository NOTIFY sharedChanged)
    Q_PROPERTY(AppViewModel *appViewModel READ appViewModel WRITE setAppViewModel NOTIFY sharedChanged)
    Q_PROPERTY(Preferences *preferences READ preferences WRITE setPreferences NOTIFY sharedChanged)
    Q_PROPERTY(AppRouter *router READ router WRITE setRouter NOTIFY sharedChanged)
    Q_PROPERTY(MovieDownloadManager *downloadManager READ downloadManager WRITE setDownloadManager NOTIFY sharedChanged)
    Q_PROPERTY(TvReminders *reminders READ reminders WRITE setReminders NOTIFY sharedChanged)
public:
    explicit ScreenController(QObject *parent = nullptr, MainRepository *repository = nullptr);

    MainRepository *repository() const { return m_repository; }
    void setRepository(MainRepository *repository);
    AppViewModel *appViewModel() const { return m_appViewModel; }
    void setAppViewModel(AppViewModel *appViewModel);
    Preferences *preferences() const { return m_preferences; }
    void setPreferences(Preferences *preferences);
    AppRouter *router() const { return m_router; }
    void setRouter(AppRouter *router);
    MovieDownloadManager *downloadManager() const { return m_downloadManager; }
    void setDownloadManager(MovieDownloadManager *downloadManager);
    TvReminders *reminders() const { return m_reminders; }
    void setReminders(TvReminders *reminders);

signals:
    void sharedChanged();

protected:
    // Called when an object is replaced, before sharedChanged(): the place to
    // leave the previous one and connect to the new one.
    virtual void repositorySet(MainRepository *previous) { Q_UNUSED(previous) }
    virtual void appViewModelSet(AppViewModel *previous) { Q_UNUSED(previous) }
    virtual void preferencesSet(Preferences *previous) { Q_UNUSED(previous) }
    virtual void routerSet(AppRouter *previous) { Q_UNUSED(previous) }
    virtual void downloadManagerSet(MovieDownloadManager *previous) { Q_UNUSED(previous) }
    virtual void remindersSet(TvReminders *previous) { Q_UNUSED(previous) }

    QPointer<MainRepository> m_repository;
    QPointer<AppViewModel> m_appViewModel;
    QPointer<Preferences> m_preferences;
    QPointer<AppRouter> m_router;
    QPointer<MovieDownloadManager> m_downloadManager;
    QPointer<TvReminders> m_reminders;

private:
    template <typename T>
    void assign(QPointer<T> &slot, T *next, void (ScreenController::*set)(T *));
};
