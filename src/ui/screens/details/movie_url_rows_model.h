#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

/// The visible rows of one watch-link list (open seasons and episodes
/// unfolded in place). Rows are keyed by their place in the tree; setting
/// new rows inserts, removes and updates only what changed, so the row
/// that has the focus survives a rebuild.
class MovieUrlRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by DetailsViewModel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit MovieUrlRowsModel(QObject *parent = nullptr);

    /// Role names, in role order; every row map holds these keys.
    static const QList<QByteArray> &roleKeys();

    void setRows(const QList<QVariantMap> &rows);
    const QList<QVariantMap> &rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    /// Index of the row with that key, or -1.
    Q_INVOKABLE int indexOfKey(const QString &key) const;
    Q_INVOKABLE QVariantMap get(int index) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<QVariantMap> m_rows;
};
