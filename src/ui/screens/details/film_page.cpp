/*
 * Turns a film record into the tabs, rating chips, tags, text lines and crew list of the film
 * page. The functions keep no state: each builds a new list from its arguments, so they can be
 * called in any order. Optional texts are tested with present(), while the premieres and the next
 * episode are plain strings tested only for emptiness. Missing data shortens a list instead of
 * leaving a blank entry, except that the VYX chip and the five tabs are always there.
 */
#include "ui/screens/details/film_page.h"

#include <QHash>

namespace {

// A text of spaces alone counts as absent, so a blank field in the record yields no empty chip or
// line.
bool present(const std::optional<QString> &text)
{
    return text && !text->trimmed().isEmpty();
}

} // namespace

// The order must match kSynopsisTab to kCommentsTab, since those constants are positions in this
// list. An empty tab is disabled, not removed, so the later positions stay fixed.
QList<FilmPage::Tab> FilmPage::tabs(bool hasVideo, bool hasTorrents, bool hasTrailers)
{
    return {{QStringLiteral("Синопсис"), true},
            {QStringLiteral("Видео"), hasVideo},
            {QStringLiteral("Торрент"), hasTorrents},
            {QStringLiteral("Трейлеры"), hasTrailers},
            {QStringLiteral("Комментарии"), true}};
}

QString FilmPage::ratingIcon(const QString &label)
{
    if (label == QStringLiteral("КП") || label == QLatin1String("Kinopoisk"))
        return QStringLiteral("assets/icons/ic_kinopoisk.svg");
    if (label == QLatin1String("TMDB") || label == QLatin1String("Tmdb"))
        return QStringLiteral("assets/icons/ic_tmdb.svg");
    if (label == QLatin1String("IMDb") || label == QLatin1String("IMDB") || label == QLatin1String("Imdb"))
        return QStringLiteral("assets/icons/ic_imdb.svg");
    // Any label not matched above gets the VYX mark, including VYX itself.
    return QStringLiteral("assets/icons/ic_vyx.svg");
}

QList<FilmPage::Rating> FilmPage::ratings(const MovieDto &movie)
{
    const auto votes = [](const std::optional<QString> &v) { return present(v) ? v : std::nullopt; };
    QList<Rating> out;
    const QString vyx = QStringLiteral("VYX");
    out << Rating{vyx, present(movie.ratingVyx) ? *movie.ratingVyx : QStringLiteral("—"), votes(movie.votesVyx), ratingIcon(vyx)};
    // The entries refer to the fields of movie and copy nothing; the table must not outlive this
    // call.
    const struct {
        QString label;
        const std::optional<QString> &value;
        const std::optional<QString> &votes;
    } others[] = {{QStringLiteral("КП"), movie.ratingKinopoisk, movie.votesKinopoisk},
                  {QStringLiteral("TMDB"), movie.ratingTmdb, movie.votesTmdb},
                  {QStringLiteral("IMDb"), movie.ratingImdb, movie.votesImdb}};
    // The rating decides: one without votes is still listed, but votes without a rating are
    // dropped.
    for (const auto &o : others)
        if (present(o.value))
            out << Rating{o.label, *o.value, votes(o.votes), ratingIcon(o.label)};
    return out;
}

QStringList FilmPage::tags(const MovieDto &movie)
{
    QStringList out;
    if (movie.finished)
        out << QStringLiteral("Завершен");
    if (movie.canceled)
        out << QStringLiteral("Отменен");
    if (movie.lgbt)
        out << QStringLiteral("ЛГБТ");
    if (movie.adver)
        out << QStringLiteral("Встроенная реклама");
    if (present(movie.age))
        out << *movie.age;
    return out;
}

QStringList FilmPage::facts(const MovieDto &movie)
{
    QStringList out;
    if (present(movie.year))
        out << *movie.year;
    if (present(movie.country))
        out << *movie.country;
    if (!movie.genres.trimmed().isEmpty())
        out << movie.genres;
    return out;
}

QStringList FilmPage::lines(const MovieDto &movie)
{
    QStringList out;
    if (present(movie.duration))
        out << QStringLiteral("Продолжительность: ") + *movie.duration;
    if (!movie.premiereWorld.isEmpty())
        out << QStringLiteral("Премьера в мире: ") + movie.premiereWorld;
    if (!movie.premiereRussia.isEmpty())
        out << QStringLiteral("Премьера в РФ: ") + movie.premiereRussia;
    // The field can hold the word "false" in place of an episode, which must not reach the page as
    // text.
    if (!movie.nextEpisode.isEmpty() && movie.nextEpisode != QLatin1String("false"))
        out << QStringLiteral("Следующий эпизод: ") + movie.nextEpisode;
    return out;
}

QList<FilmPage::CrewMember> FilmPage::crew(const MovieDto &movie)
{
    const struct {
        const QList<CastBaseDto> &people;
        QString role;
    } groups[] = {{movie.producer, QStringLiteral("Продюсер")},
                  {movie.directors, QStringLiteral("Режиссёр")},
                  {movie.scenario, QStringLiteral("Сценарист")},
                  {movie.operator_, QStringLiteral("Оператор")},
                  {movie.composer, QStringLiteral("Композитор")}};
    QList<CrewMember> out;
    // Maps a person's id to their index in out. Entries are only appended, so a stored index stays
    // valid.
    QHash<qint64, qsizetype> placeOf;
    for (const auto &g : groups) {
        for (const CastBaseDto &person : g.people) {
            // Someone listed as producer and then as director keeps the place among the producers
            // but is shown as "Режиссёр". The order of groups therefore decides both position and
            // final role.
            if (const auto it = placeOf.constFind(person.id); it != placeOf.cend()) {
                out[*it].role = g.role;
                continue;
            }
            // The size before the append is the index the new entry is about to get.
            placeOf.insert(person.id, out.size());
            out << CrewMember{person, g.role};
        }
    }
    return out;
}
