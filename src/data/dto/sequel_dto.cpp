/*
 * Maps a related film to and from JSON and turns it into a sparse film record.
 */
#include "data/dto/sequel_dto.h"

#include "data/dto/json_fields.h"
#include "data/dto/movie_dto.h"

using namespace jsonfields;

constexpr auto kSequelDtoFields = std::tuple{
    field("id", &SequelDto::id),         field("title", &SequelDto::title),
    field("genres", &SequelDto::genres), field("overl_rating", &SequelDto::overlRating),
    field("poster", &SequelDto::poster),
};

VYX_JSON_RECORD(SequelDto, kSequelDtoFields)

MovieDto SequelDto::mapToMovieDto() const
{
    MovieDto m;
    // The id is a number here but a text in MovieDto: 42 becomes "42".
    m.id = QString::number(id);
    m.title = title;
    m.genres = genres;
    // Poster and rating are optional in MovieDto but get set even when empty, so they hold "" and
    // not none.
    m.poster = poster;
    m.rating = overlRating;
    return m;
}
