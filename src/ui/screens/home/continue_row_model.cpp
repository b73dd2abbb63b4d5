/*
 * Presents saved watch positions as a flat list model and reopens the player at one of them.
 * refresh() reads the row from the database into m_items, which data(), resume() and remove() then
 * address by row. resume() looks up the film's stored player links, builds the watch address from
 * them and hands it to the router. Both services are held as guarded pointers, so each use first
 * checks that they still exist. Database exceptions are caught here and end in a log entry, not in
 * the caller.
 */
#include "ui/screens/home/continue_row_model.h"

#include "data/db/app_database.h"
#include "data/repository/main_repository.h"
#include "navigation/app_router.h"
#include "player/episode_links.h"
#include "player/watch_url.h"
#include "state/app_view_model.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcContinueRow, "vyx.home.continue")

int ContinueRowModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a row of this list is being asked for children, and a flat list has
    // none.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant ContinueRowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const ContinueItem &item = m_items.at(index.row());
    switch (role) {
    case Title:
        return item.title;
    case Poster:
        // A missing poster becomes an empty string, so the role has a string value for every row.
        return item.poster.value_or(QString());
    case Progress:
        return item.progress();
    case PartLabel:
        return partLabel(item.at);
    case CollapseId:
        return item.at.collapseId;
    default:
        return {};
    }
}

QHash<int, QByteArray> ContinueRowModel::roleNames() const
{
    return {{Title, "title"}, {Poster, "poster"}, {Progress, "progress"}, {PartLabel, "partLabel"}, {CollapseId, "collapseId"}};
}

void ContinueRowModel::setRepository(MainRepository *repository)
{
    if (repository == m_repository)
        return;
    m_repository = repository;
    Q_EMIT servicesChanged();
    // Without a repository refresh() yields no items, so setting null empties the row.
    refresh();
}

// Needs no refresh(): the app view model is used only when resuming, never for the rows
// themselves.
void ContinueRowModel::setAppViewModel(AppViewModel *appViewModel)
{
    if (appViewModel == m_appViewModel)
        return;
    m_appViewModel = appViewModel;
    Q_EMIT servicesChanged();
}

QString ContinueRowModel::partLabel(const WatchPosition &at)
{
    // Both parts are needed for a label: season "1" with episode "3" gives "С1 Э3", while either
    // one empty gives "".
    if (at.season.isEmpty() || at.episode.isEmpty())
        return QString();
    return QStringLiteral("С%1 Э%2").arg(at.season, at.episode);
}

void ContinueRowModel::refresh()
{
    QList<ContinueItem> items;
    if (m_repository) {
        try {
            items = m_repository->database().continueRow(kLimit);
        } catch (const std::exception &e) {
            qCWarning(lcContinueRow).noquote() << QStringLiteral("ContinueRow: ") + QString::fromUtf8(e.what());
            // A failed read keeps the rows already shown instead of emptying them.
            return;
        }
    }
    // A model reset makes views rebuild their delegates, so it is skipped when nothing changed.
    if (items == m_items)
        return;
    beginResetModel();
    m_items = items;
    endResetModel();
    Q_EMIT countChanged();
}

bool ContinueRowModel::resume(int index, QObject *router)
{
    auto *appRouter = qobject_cast<AppRouter *>(router);
    // These cases return false without a message; the later failures emit one.
    if (index < 0 || index >= m_items.size() || !appRouter || !m_repository)
        return false;
    const ContinueItem item = m_items.at(index);
    try {
        const std::optional<MovieDto> film = m_repository->database().getMovieByCollapseId(item.at.collapseId);
        // The link stays empty when the film is not found, when it has no player links, or when
        // find() has no match for the season, episode and voice.
        const std::optional<EpisodeLinks::Link> link = film && film->playerUrls
            ? EpisodeLinks::find(*film->playerUrls, item.at.season, item.at.episode, item.at.voice)
            : std::nullopt;
        if (!link) {
            Q_EMIT message(QStringLiteral("Временно недоступно"));
            return false;
        }
        // Both stay empty while no player info is loaded, and createWatchUrl() is then called
        // without them.
        std::optional<QString> mainDomain;
        std::optional<QString> watchLink;
        if (m_appViewModel && m_appViewModel->playerInfo()) {
            mainDomain = m_appViewModel->playerInfo()->mainDomain;
            watchLink = m_appViewModel->playerInfo()->watchLink;
        }
        const QString address = createWatchUrl(mainDomain, link->playerUrl, link->voice, watchLink);
        // The player finds the next episode through the selected film.
        if (m_appViewModel)
            m_appViewModel->setSelectedMovie(*film);
        appRouter->play(address);
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcContinueRow).noquote() << QStringLiteral("ContinueRow resume: ") + QString::fromUtf8(e.what());
        Q_EMIT message(QString::fromUtf8(e.what()));
        return false;
    }
}

void ContinueRowModel::remove(int index)
{
    if (index < 0 || index >= m_items.size() || !m_repository)
        return;
    try {
        // The positions are cleared by the film's collapseId, and the row goes only after that
        // succeeded.
        m_repository->database().clearWatchPositions(m_items.at(index).at.collapseId);
    } catch (const std::exception &e) {
        qCWarning(lcContinueRow).noquote() << QStringLiteral("ContinueRow remove: ") + QString::fromUtf8(e.what());
        return;
    }
    // The item must be removed between the begin and end calls, or attached views lose track of
    // the rows. No item is read to fill the gap: 20 rows become 19 until the next refresh().
    beginRemoveRows({}, index, index);
    m_items.removeAt(index);
    endRemoveRows();
    Q_EMIT countChanged();
}
