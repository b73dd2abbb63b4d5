/*
 * Keeps a copy of the entries and of the queue's ids, and answers role queries by computing values
 * from them through DownloadRow. setEntries compares a new list with the copy and emits the
 * narrowest model signals that lead from one to the other, falling back to a reset when rows
 * changed their order. Values that depend on the queue are refreshed in a pass of their own, since
 * a place can change while the entry stays the same.
 */
#include "ui/screens/downloads/downloads_list_model.h"

#include <QSet>

int DownloadsListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant DownloadsListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    return valueOf(m_entries.at(index.row()), role);
}

DownloadRow::QueuePlace DownloadsListModel::placeOf(const QString &id) const
{
    // indexOf gives -1 for an id that isn't queued, so its position becomes 0, which DownloadRow
    // reads as no known place.
    return {int(m_queue.indexOf(id)) + 1, int(m_queue.size())};
}

// Answers the plain roles directly and builds a full DownloadRow only for those that need one. It
// takes the entry rather than a row number so that changedRoles can also ask about an entry not
// stored yet.
QVariant DownloadsListModel::valueOf(const DownloadEntry &e, int role) const
{
    switch (role) {
    case Id:
        return e.id;
    case MovieTitle:
        return e.movieTitle;
    case Subtitle:
        return e.displaySubtitle();
    case SavePath:
        return e.savePath;
    case Poster:
        return e.poster.value_or(QString());
    case Status:
        return downloadStatusName(e.status);
    case StatusLine:
        return DownloadRow::statusLine(e, placeOf(e.id));
    default:
        break;
    }
    const DownloadRow row = DownloadRow::fromEntry(e, placeOf(e.id));
    switch (role) {
    case ErrorText:
        return row.error.value_or(QString());
    case BarKind:
        return row.bar == DownloadRow::Bar::Value        ? QStringLiteral("value")
            : row.bar == DownloadRow::Bar::Indeterminate ? QStringLiteral("indeterminate")
                                                         : QStringLiteral("none");
    case Progress:
        return row.progress;
    case Actions: {
        QVariantList list;
        for (DownloadRow::Action a : row.actions)
            list << QVariantMap{{QStringLiteral("key"), DownloadRow::actionKey(a)},
                                {QStringLiteral("text"), DownloadRow::actionTooltip(a)}};
        return list;
    }
    default:
        return {};
    }
}

QList<int> DownloadsListModel::changedRoles(const DownloadEntry &before, const DownloadEntry &after) const
{
    QList<int> roles;
    // Relies on the Role values being consecutive: a new role must stand between MovieTitle and
    // Actions to be compared. Id is left out because setEntries compares only entries with equal
    // ids.
    for (int role = MovieTitle; role <= Actions; ++role) {
        if (valueOf(before, role) != valueOf(after, role))
            roles << role;
    }
    return roles;
}

QHash<int, QByteArray> DownloadsListModel::roleNames() const
{
    return {{Id, "entryId"},      {MovieTitle, "movieTitle"}, {Subtitle, "subtitle"},     {SavePath, "savePath"},
            {Poster, "poster"},   {Status, "status"},         {StatusLine, "statusLine"}, {ErrorText, "errorText"},
            {BarKind, "barKind"}, {Progress, "progress"},     {Actions, "actions"}};
}

void DownloadsListModel::setEntries(const QList<DownloadEntry> &entries, const QStringList &queue)
{
    const int before = int(m_entries.size());
    // Rows whose place in the queue moved show another status and buttons.
    const QStringList oldQueue = m_queue;
    QList<QString> replaced;
    // A changed length touches each queued id, as the status line shows it: when the queue a, b, c
    // loses c, a keeps its index but goes from "1 из 3" to "1 из 2". An id present in both queues
    // may be added twice, which is harmless, as the list is only searched.
    if (queue != oldQueue) {
        for (const QString &id : oldQueue + queue) {
            if (oldQueue.indexOf(id) != queue.indexOf(id) || oldQueue.size() != queue.size())
                replaced << id;
        }
    }
    // Set before any signal goes out, so a view that reads data in response sees the new places.
    // changedRoles then uses the new queue for both entries and can't notice a moved place, hence
    // the last pass below.
    m_queue = queue;
    QSet<QString> incoming;
    for (const auto &e : entries)
        incoming.insert(e.id);
    // Runs from the end so that a removal doesn't shift the rows still to be visited.
    for (int i = int(m_entries.size()) - 1; i >= 0; --i) {
        if (!incoming.contains(m_entries.at(i).id)) {
            beginRemoveRows({}, i, i);
            m_entries.removeAt(i);
            endRemoveRows();
        }
    }
    for (int i = 0; i < entries.size(); ++i) {
        const DownloadEntry &e = entries.at(i);
        if (i < m_entries.size() && m_entries.at(i).id == e.id) {
            if (!(m_entries.at(i) == e)) {
                // Only the roles that changed: a new actions list rebuilds the
                // row's buttons, which must not happen on every progress tick.
                const QList<int> roles = changedRoles(m_entries.at(i), e);
                m_entries[i] = e;
                if (!roles.isEmpty())
                    Q_EMIT dataChanged(index(i), index(i), roles);
            }
            continue;
        }
        // The id isn't at row i, so it is either new or further down. With a, b shown, the list c,
        // a, b inserts c at row 0 and a, b then match; the list b, a finds b further down and
        // resets the model.
        bool listed = false;
        for (int j = i + 1; j < m_entries.size() && !listed; ++j)
            listed = m_entries.at(j).id == e.id;
        if (listed) {
            // Reordered (a restarted download moves to the front): start over.
            beginResetModel();
            m_entries = entries;
            endResetModel();
            break;
        }
        beginInsertRows({}, i, i);
        m_entries.insert(i, e);
        endInsertRows();
    }
    for (int i = 0; i < m_entries.size(); ++i) {
        if (replaced.contains(m_entries.at(i).id))
            Q_EMIT dataChanged(index(i), index(i), {StatusLine, Actions});
    }
    // Compares only the totals: one entry removed and another added in the same call emit nothing
    // here.
    if (m_entries.size() != before)
        Q_EMIT countChanged();
}
