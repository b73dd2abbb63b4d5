/*
 * Loads the films of one collection and offers them as cards. start() lets load() run once; its
 * result ends up in m_movies and m_error, and changed() tells the view to read them again.
 * openFilm() takes a position in the same list that items() was built from.
 */
#include "ui/screens/collection/collection_view_model.h"

#include "data/repository/main_repository.h"
#include "navigation/app_router.h"

CollectionViewModel::CollectionViewModel(QObject *parent) : ScreenController(parent) { }

CollectionViewModel::CollectionViewModel(MainRepository *repository, qint64 collectionId, QObject *parent)
    : ScreenController(parent, repository), m_id(collectionId)
{ }

void CollectionViewModel::setCollectionId(qint64 id)
{
    m_id = id;
    emit sharedChanged();
}

void CollectionViewModel::start()
{
    if (m_started)
        return;
    m_started = true;
    load();
}

QCoro::Task<void> CollectionViewModel::load()
{
    if (m_id < 0) {
        m_loading = false;
        m_error = QStringLiteral("Некорректная коллекция");
        emit changed();
        co_return;
    }
    if (!m_repository)
        co_return;
    QPointer<CollectionViewModel> self(this);
    // The two failures get different texts: an empty result also clears the films, while an
    // exception leaves m_movies untouched.
    try {
        const std::optional<CollectionItems> result = co_await m_repository->getCollection(m_id);
        if (!self)
            co_return;
        m_movies = result ? result->movies : QList<MovieDto>{};
        m_loading = false;
        m_error = result ? QString() : QStringLiteral("Не удалось загрузить коллекцию");
    } catch (const std::exception &) {
        // Checked here too, because an awaited call can also end by throwing after the screen is
        // gone.
        if (!self)
            co_return;
        m_loading = false;
        m_error = QStringLiteral("Ошибка загрузки");
    }
    emit changed();
}

QVariantList CollectionViewModel::items() const
{
    QVariantList out;
    out.reserve(m_movies.size());
    for (const MovieDto &m : m_movies)
        out.append(m.cardFields());
    return out;
}

void CollectionViewModel::openFilm(int index, AppRouter *router)
{
    if (index < 0 || index >= m_movies.size())
        return;
    if (auto *appRouter = qobject_cast<AppRouter *>(router))
        appRouter->openMovie(m_movies[index]);
}
