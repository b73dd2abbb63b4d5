/*
 * Keeps an in-memory copy of the bookmarks delivered by a database feed and serves the part that
 * belongs to the selected tab. start() subscribes once, and onFeed() replaces the whole copy at
 * each delivery. entries() filters that copy by listId, and both items() and openFilm() go through
 * it, so a tile index means the same film in either.
 */
#include "ui/screens/favorites/favorites_view_model.h"

#include "data/dto/movie_dto.h"
#include "data/repository/main_repository.h"
#include "navigation/app_router.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFavorites, "vyx.favorites")

FavoritesViewModel::FavoritesViewModel(QObject *parent) : ScreenController(parent) { }

FavoritesViewModel::FavoritesViewModel(MainRepository *repository, QObject *parent) : ScreenController(parent, repository) { }

FavoritesViewModel::~FavoritesViewModel() = default;

void FavoritesViewModel::start()
{
    // An existing feed makes a second call do nothing, so the signal is never connected twice.
    if (m_feed || !m_repository)
        return;
    m_feed = m_repository->flowListFavorite();
    // Connected before start() so that the first delivery has a receiver.
    connect(m_feed.get(), &DbFeed::itemsChanged, this, &FavoritesViewModel::onFeed);
    m_feed->start();
}

void FavoritesViewModel::onFeed()
{
    m_all = m_feed->value();
    emit itemsChanged();
}

QStringList FavoritesViewModel::tabTitles() const
{
    return {QStringLiteral("Смотрел"), QStringLiteral("Буду смотреть"), QStringLiteral("Неинтересно")};
}

void FavoritesViewModel::setCurrentTab(int index)
{
    if (index < 0 || index >= int(std::size(kListIds)) || index == m_currentTab)
        return;
    m_currentTab = index;
    emit currentTabChanged();
    // The feed did not change, but items() depends on the tab, so views must read it again.
    emit itemsChanged();
}

QList<FavoriteDto> FavoritesViewModel::entries(int tab) const
{
    QList<FavoriteDto> out;
    if (tab < 0 || tab >= int(std::size(kListIds)))
        return out;
    for (const FavoriteDto &f : m_all) {
        // Tab 1 looks up kListIds[1] and so keeps the entries whose listId is 2.
        if (f.listId == kListIds[tab])
            out.append(f);
    }
    return out;
}

QVariantList FavoritesViewModel::items() const
{
    QVariantList out;
    for (const FavoriteDto &f : entries(m_currentTab))
        out.append(MovieDto::minimal(f.id, f.title, f.genres, f.poster, f.rating).cardFields());
    return out;
}

void FavoritesViewModel::clear()
{
    if (!m_repository)
        return;
    try {
        m_repository->clearFavorites();
    } catch (const std::exception &e) {
        qCWarning(lcFavorites).noquote() << "FavoritesViewModel: clear failed: " + QString::fromUtf8(e.what());
        // After a failed delete the copy stays, so the screen still matches the database.
        return;
    }
    m_all.clear();
    emit itemsChanged();
}

void FavoritesViewModel::openFilm(int index, AppRouter *router)
{
    // The index counts within the filtered tab, not within m_all, so the same filtered list is
    // built again.
    const QList<FavoriteDto> list = entries(m_currentTab);
    if (index < 0 || index >= list.size())
        return;
    const FavoriteDto &f = list[index];
    if (auto *appRouter = qobject_cast<AppRouter *>(router))
        appRouter->openMovie(MovieDto::minimal(f.id, f.title, f.genres, f.poster, f.rating));
}
