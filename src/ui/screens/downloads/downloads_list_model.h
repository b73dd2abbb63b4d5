#pragma once

#include "data/downloads/download_entry.h"
#include "ui/screens/downloads/download_row.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

/// The registry's entries as list rows. A new list is merged in by id, so a
/// progress update changes data in place and the focused row keeps its
/// delegate; only added or removed entries insert or remove rows.
class DownloadsListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by DownloadsViewModel")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        Id = Qt::UserRole + 1,
        MovieTitle,
        Subtitle,
        SavePath,
        Poster,
        Status,
        StatusLine,
        ErrorText,
        BarKind, ///< "none", "value" or "indeterminate"
        Progress, ///< 0..1
        Actions, ///< [{key, text}] in button order
    };

    explicit DownloadsListModel(QObject *parent = nullptr) : QAbstractListModel(parent) { }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<DownloadEntry> &entries() const { return m_entries; }
    /// Merges the new list in; entries that kept their id keep their row.
    /// queue: the ids waiting for a slot, in the order they start.
    void setEntries(const QList<DownloadEntry> &entries, const QStringList &queue = {});

Q_SIGNALS:
    void countChanged();

private:
    QVariant valueOf(const DownloadEntry &entry, int role) const;
    QList<int> changedRoles(const DownloadEntry &before, const DownloadEntry &after) const;
    DownloadRow::QueuePlace placeOf(const QString &id) const;

    QList<DownloadEntry> m_entries;
    QStringList m_queue;
};
