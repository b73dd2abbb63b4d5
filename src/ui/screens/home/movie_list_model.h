#pragma once

#include "data/dto/movie_dto.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

/// The films of a listing as a list model for the tile grid; appending a
/// page inserts rows instead of resetting, so a long grid keeps its place.
class MovieListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by HomeViewModel")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role { Title = Qt::UserRole + 1, Genres, Year, Poster, Rating, Quality, Season, Series };

    explicit MovieListModel(QObject *parent = nullptr) : QAbstractListModel(parent) { }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<MovieDto> &movies() const { return m_movies; }
    void clear();
    void append(const QList<MovieDto> &movies);

signals:
    void countChanged();

private:
    QList<MovieDto> m_movies;
};
