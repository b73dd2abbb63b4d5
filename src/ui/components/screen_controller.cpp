/*
 * Keeps the shared objects the screens work with: every setter passes its slot and its hook to
 * assign(), which swaps the pointer and tells the subclass before the outside.
 */
#include "ui/components/screen_controller.h"

ScreenController::ScreenController(QObject *parent, MainRepository *repository) : QObject(parent), m_repository(repository) { }

template <typename T>
void ScreenController::assign(QPointer<T> &slot, T *next, void (ScreenController::*set)(T *))
{
    T *previous = slot.data();
    if (previous == next)
        return;
    // The slot changes before the hook runs, so the hook finds the new object in the member and
    // the old one in its argument. If the old object was destroyed, the QPointer has already
    // cleared and the hook gets null.
    slot = next;
    (this->*set)(previous);
    emit sharedChanged();
}

void ScreenController::setRepository(MainRepository *repository)
{
    assign(m_repository, repository, &ScreenController::repositorySet);
}

void ScreenController::setAppViewModel(AppViewModel *appViewModel)
{
    assign(m_appViewModel, appViewModel, &ScreenController::appViewModelSet);
}

void ScreenController::setPreferences(Preferences *preferences)
{
    assign(m_preferences, preferences, &ScreenController::preferencesSet);
}

void ScreenController::setRouter(AppRouter *router)
{
    assign(m_router, router, &ScreenController::routerSet);
}

void ScreenController::setDownloadManager(MovieDownloadManager *downloadManager)
{
    assign(m_downloadManager, downloadManager, &ScreenController::downloadManagerSet);
}

void ScreenController::setReminders(TvReminders *reminders)
{
    assign(m_reminders, reminders, &ScreenController::remindersSet);
}
