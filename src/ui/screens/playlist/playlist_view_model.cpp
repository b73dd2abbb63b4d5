/*
 * Keeps a copy of the playlist rows from a database feed and serves them to QML as maps. start()
 * attaches the feed, and each change it reports replaces the whole copy. Playing and opening use
 * an index into that copy, while removal goes by stored identifier. Deletions reach the repository
 * before the copy, so a failed one leaves the view as it was.
 */
#include "ui/screens/playlist/playlist_view_model.h"

#include "data/repository/main_repository.h"
#include "navigation/app_router.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPlaylist, "vyx.playlist")

PlaylistViewModel::PlaylistViewModel(QObject *parent) : ScreenController(parent) { }

PlaylistViewModel::PlaylistViewModel(MainRepository *repository, QObject *parent) : ScreenController(parent, repository) { }

PlaylistViewModel::~PlaylistViewModel() = default;

void PlaylistViewModel::start()
{
    // A repeated call keeps the running feed; a call without a repository changes nothing and can
    // be made again.
    if (m_feed || !m_repository)
        return;
    m_feed = m_repository->flowPlaylistWithData();
    // Connected before the feed starts, so that its first change is not missed.
    connect(m_feed.get(), &DbFeed::itemsChanged, this, [this] {
        m_rows = m_feed->value();
        emit itemsChanged();
    });
    m_feed->start();
}

// Season 2 and episode 5 without a voice give "С2 · Э5"; with none of the three the text is empty.
QString PlaylistViewModel::detailLine(const PlaylistItem &item)
{
    QStringList parts;
    if (item.season)
        parts << QStringLiteral("С") + *item.season;
    if (item.episode)
        parts << QStringLiteral("Э") + *item.episode;
    if (item.voice)
        parts << *item.voice;
    return parts.join(QStringLiteral(" · "));
}

QVariantList PlaylistViewModel::items() const
{
    QVariantList out;
    out.reserve(m_rows.size());
    for (const PlaylistItemWithData &row : m_rows) {
        // The -1 of a row without an identifier is a value remove() refuses.
        out.append(QVariantMap{{QStringLiteral("id"), row.item.id.value_or(-1)},
                               {QStringLiteral("title"), row.movie.title},
                               {QStringLiteral("detail"), detailLine(row.item)},
                               {QStringLiteral("poster"), row.movie.poster.value_or(QString())},
                               {QStringLiteral("rating"), row.movie.rating.value_or(QString())},
                               {QStringLiteral("watched"), row.watchedPartId.has_value()}});
    }
    return out;
}

void PlaylistViewModel::play(int index, AppRouter *router)
{
    if (index < 0 || index >= m_rows.size())
        return;
    if (auto *appRouter = qobject_cast<AppRouter *>(router))
        appRouter->play(m_rows[index].item.url);
}

void PlaylistViewModel::openFilm(int index, AppRouter *router)
{
    if (index < 0 || index >= m_rows.size())
        return;
    if (auto *appRouter = qobject_cast<AppRouter *>(router))
        appRouter->openMovie(m_rows[index].movie);
}

void PlaylistViewModel::remove(qint64 id)
{
    if (!m_repository || id < 0)
        return;
    try {
        m_repository->removeFromPlaylistById(id);
    } catch (const std::exception &e) {
        qCWarning(lcPlaylist).noquote() << "PlaylistViewModel: remove failed: " + QString::fromUtf8(e.what());
        return;
    }
    const qsizetype before = m_rows.size();
    // An empty identifier never equals the given one, so such rows stay. If no row matches, the
    // signal is skipped.
    m_rows.removeIf([id](const PlaylistItemWithData &row) { return row.item.id == id; });
    if (m_rows.size() != before)
        emit itemsChanged();
}

void PlaylistViewModel::clear()
{
    if (!m_repository)
        return;
    try {
        m_repository->clearPlaylist();
    } catch (const std::exception &e) {
        qCWarning(lcPlaylist).noquote() << "PlaylistViewModel: clear failed: " + QString::fromUtf8(e.what());
        return;
    }
    // Reached only after a successful delete, so on failure the order is kept along with its
    // entries.
    m_repository->preferences().setPlaylistIdsInOrder(QString());
    m_rows.clear();
    emit itemsChanged();
}
