/*
 * Holds a flat list of row maps and exposes it to views, one role per map key. roleKeys() fixes
 * the numbering that both roleNames() and data() depend on. setRows() compares the incoming rows
 * with the held ones by their "key" value and announces only the differences, which needs unique
 * keys and the same relative order in both lists.
 */
#include "ui/screens/details/movie_url_rows_model.h"

#include <QSet>

MovieUrlRowsModel::MovieUrlRowsModel(QObject *parent) : QAbstractListModel(parent) { }

const QList<QByteArray> &MovieUrlRowsModel::roleKeys()
{
    static const QList<QByteArray> keys = {"key",         "type",           "label",
                                           "depth",       "available",      "expandable",
                                           "expanded",    "lastInChain",    "date",
                                           "description", "hasDescription", "descriptionShown",
                                           "watched",     "thumbnail",      "voice",
                                           "url",         "season",         "episode",
                                           "lines",       "download",       "downloadPercent",
                                           "downloadId",  "remembered",     "seasonDownload"};
    return keys;
}

QHash<int, QByteArray> MovieUrlRowsModel::roleNames() const
{
    QHash<int, QByteArray> names;
    const auto &keys = roleKeys();
    for (int i = 0; i < keys.size(); ++i)
        names.insert(Qt::UserRole + 1 + i, keys[i]);
    return names;
}

int MovieUrlRowsModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so any valid parent reports zero rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MovieUrlRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    // Undoes the numbering of roleNames(): Qt::UserRole + 3 gives 2, which is "label". Built-in
    // roles such as Qt::DisplayRole come out negative and return nothing.
    const int k = role - Qt::UserRole - 1;
    if (k < 0 || k >= roleKeys().size())
        return {};
    return m_rows.at(index.row()).value(QString::fromLatin1(roleKeys().at(k)));
}

int MovieUrlRowsModel::indexOfKey(const QString &key) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].value(QStringLiteral("key")).toString() == key)
            return i;
    return -1;
}

QVariantMap MovieUrlRowsModel::get(int index) const
{
    return index >= 0 && index < m_rows.size() ? m_rows.at(index) : QVariantMap();
}

void MovieUrlRowsModel::setRows(const QList<QVariantMap> &rows)
{
    const int before = count();
    // Tells a row that has closed from one that merely comes later, which decides between removing
    // it and inserting before it.
    QSet<QString> newKeys;
    for (const QVariantMap &r : rows)
        newKeys.insert(r.value(QStringLiteral("key")).toString());
    // Both lists are in tree order, so one walk finds the blocks that
    // closed, opened or changed.
    int i = 0;
    for (const QVariantMap &row : rows) {
        const QString key = row.value(QStringLiteral("key")).toString();
        // Going from S1, E1, E2, S2 to S1, S2, the walk reaches S2 with i at E1; E1 and E2 are
        // removed and S2 then matches.
        while (i < m_rows.size() && !newKeys.contains(m_rows[i].value(QStringLiteral("key")).toString())) {
            beginRemoveRows({}, i, i);
            m_rows.removeAt(i);
            endRemoveRows();
        }
        if (i < m_rows.size() && m_rows[i].value(QStringLiteral("key")).toString() == key) {
            // Equal rows send no signal, so their delegates are left alone.
            if (m_rows[i] != row) {
                m_rows[i] = row;
                emit dataChanged(index(i), index(i));
            }
        } else {
            // The held row, if any, is still wanted later, so the new one goes in front of it.
            // Going from S1, S2 to S1, E1, S2 inserts E1 at 1.
            beginInsertRows({}, i, i);
            m_rows.insert(i, row);
            endInsertRows();
        }
        ++i;
    }
    // What is left lies beyond the last new row and goes in one block. An empty new list clears
    // the model here.
    if (i < m_rows.size()) {
        beginRemoveRows({}, i, int(m_rows.size()) - 1);
        m_rows.resize(i);
        endRemoveRows();
    }
    // Sent once, after all changes, and not when insertions and removals cancel out.
    if (count() != before)
        emit countChanged();
}
