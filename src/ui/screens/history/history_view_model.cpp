/*
 * Mirrors the feed of watched films into m_movies and holds the last error beside it, with one
 * signal announcing changes of either. bind() drops the previous feed and follows a new one. A
 * failed read leaves the films in place and sets only the error, and the next delivered list
 * clears it. Tile indexes are positions in m_movies.
 */
#include "ui/screens/history/history_view_model.h"

#include "data/repository/main_repository.h"
#include "navigation/app_router.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHistory, "vyx.history")

HistoryViewModel::HistoryViewModel(QObject *parent) : ScreenController(parent) { }

HistoryViewModel::HistoryViewModel(MainRepository *repository, QObject *parent) : ScreenController(parent, repository) { }

HistoryViewModel::~HistoryViewModel() = default;

void HistoryViewModel::bind()
{
    if (!m_repository)
        return;
    // Destroying the old feed also ends its connections, so it can't overwrite the list after a
    // restart.
    m_feed.reset();
    m_feed = m_repository->getWatched();
    // The raw pointer captured below stays valid whenever the lambda runs, because the connection
    // ends with the feed that sends the signal.
    TypedFeed<MovieDto> *feed = m_feed.get();
    // Every delivered list, also an unchanged one, ends an error shown before.
    connect(feed, &DbFeed::updated, this, [this, feed] {
        // An unchanged list is announced only if an error has to disappear.
        if (m_movies == feed->value() && m_error.isEmpty())
            return;
        m_movies = feed->value();
        m_error.clear();
        emit itemsChanged();
    });
    connect(feed, &DbFeed::failed, this, [this](const QString &message) {
        m_error = message;
        emit itemsChanged();
    });
    feed->start();
}

QVariantList HistoryViewModel::items() const
{
    QVariantList out;
    out.reserve(m_movies.size());
    for (const MovieDto &m : m_movies)
        out.append(m.cardFields());
    return out;
}

void HistoryViewModel::clear()
{
    if (!m_repository)
        return;
    try {
        m_repository->clearWatched();
    } catch (const std::exception &e) {
        qCWarning(lcHistory).noquote() << "HistoryViewModel: clear failed: " + QString::fromUtf8(e.what());
        // Unlike a log entry alone, this lets the screen show why the films are still listed.
        m_error = QString::fromUtf8(e.what());
        emit itemsChanged();
        return;
    }
    m_movies.clear();
    m_error.clear();
    emit itemsChanged();
}

void HistoryViewModel::openFilm(int index, AppRouter *router)
{
    // items() makes one tile per film in the same order, so the index applies to m_movies
    // directly.
    if (index < 0 || index >= m_movies.size())
        return;
    if (auto *appRouter = qobject_cast<AppRouter *>(router))
        appRouter->openMovie(m_movies[index]);
}
