/*
 * Converts a related film to and from JSON and can turn it into a MovieDto, which is why the full
 * film header is needed here.
 */
#include "data/dto/sequel_dto.h"

#include "data/dto/movie_dto.h"

using namespace lenient;

SequelDto SequelDto::fromJson(JsonValue map)
{
    SequelDto d;
    d.id = _intOr(_at(map, "id"));
    d.title = _strOr(_at(map, "title"));
    d.genres = _strOr(_at(map, "genres"));
    d.overlRating = _strOr(_at(map, "overl_rating"));
    d.poster = _strOr(_at(map, "poster"));
    return d;
}

Json SequelDto::toJson() const
{
    return Json{{"id", id},
                {"title", toJsonValue(title)},
                {"genres", toJsonValue(genres)},
                {"overl_rating", toJsonValue(overlRating)},
                {"poster", toJsonValue(poster)}};
}

MovieDto SequelDto::mapToMovieDto() const
{
    MovieDto m;
    // The numeric id becomes decimal text, so 42 gives "42"; members not assigned here keep their
    // MovieDto defaults.
    m.id = QString::number(id);
    m.title = title;
    m.genres = genres;
    m.poster = poster;
    m.rating = overlRating;
    return m;
}
