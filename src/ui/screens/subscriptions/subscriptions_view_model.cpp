/*
 * Copies each change of a database feed into m_list and shows it as film cards. items() builds the
 * cards from m_list and openFilm() indexes the same list, so a card's position is a valid index
 * until the next change.
 */
#include "ui/screens/subscriptions/subscriptions_view_model.h"

#include "data/dto/movie_dto.h"
#include "data/repository/main_repository.h"
#include "navigation/app_router.h"

SubscriptionsViewModel::SubscriptionsViewModel(QObject *parent) : ScreenController(parent) { }

SubscriptionsViewModel::SubscriptionsViewModel(MainRepository *repository, QObject *parent) : ScreenController(parent, repository)
{ }

SubscriptionsViewModel::~SubscriptionsViewModel() = default;

void SubscriptionsViewModel::start()
{
    // A second call keeps the running feed; without a repository nothing is started, and a later
    // call can still succeed.
    if (m_feed || !m_repository)
        return;
    m_feed = m_repository->flowListNotification();
    // Connected before the feed starts, so a change announced during start() is not missed.
    connect(m_feed.get(), &DbFeed::itemsChanged, this, [this] {
        m_list = m_feed->value();
        emit itemsChanged();
    });
    m_feed->start();
}

QVariantList SubscriptionsViewModel::items() const
{
    QVariantList out;
    out.reserve(m_list.size());
    for (const NotificationDto &n : m_list)
        out.append(MovieDto::minimal(n.id, n.title, n.genres, n.poster, n.rating).cardFields());
    return out;
}

void SubscriptionsViewModel::openFilm(int index, AppRouter *router)
{
    if (index < 0 || index >= m_list.size())
        return;
    const NotificationDto &n = m_list[index];
    if (auto *appRouter = qobject_cast<AppRouter *>(router))
        appRouter->openMovie(MovieDto::minimal(n.id, n.title, n.genres, n.poster, n.rating));
}
