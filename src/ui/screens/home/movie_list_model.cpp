/*
 * Serves a list of films to Qt views by role and grows it at the end. Each change to the list is
 * bracketed by the matching begin and end calls and then announced through countChanged, while an
 * empty change returns early and emits nothing.
 */
#include "ui/screens/home/movie_list_model.h"

int MovieListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a film row, and films have no children, so the list stays flat.
    return parent.isValid() ? 0 : int(m_movies.size());
}

QVariant MovieListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_movies.size())
        return {};
    const MovieDto &m = m_movies.at(index.row());
    switch (role) {
    case Title:
        return m.title;
    case Genres:
        return m.genres;
    case Year:
        return m.year.value_or(QString());
    case Poster:
        return m.poster.value_or(QString());
    case Rating:
        return m.rating.value_or(QString());
    case Quality:
        return m.collapseQuality.value_or(QString());
    case Season:
        return m.season.value_or(QString());
    case Series:
        return m.series.value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> MovieListModel::roleNames() const
{
    return {{Title, "title"},   {Genres, "genres"},   {Year, "year"},     {Poster, "poster"},
            {Rating, "rating"}, {Quality, "quality"}, {Season, "season"}, {Series, "series"}};
}

void MovieListModel::clear()
{
    if (m_movies.isEmpty())
        return;
    beginResetModel();
    m_movies.clear();
    endResetModel();
    emit countChanged();
}

void MovieListModel::append(const QList<MovieDto> &movies)
{
    if (movies.isEmpty())
        return;
    const int first = int(m_movies.size());
    // Qt wants the last row inclusive: with 20 films shown, 10 more are announced as rows 20 to
    // 29.
    beginInsertRows({}, first, first + int(movies.size()) - 1);
    m_movies.append(movies);
    endInsertRows();
    emit countChanged();
}
