/*
 * Maps a person's page to and from JSON through a single field table, where the per-role film
 * lists are nested MovieDto records.
 */
#include "data/dto/cast_full_dto.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

// Key and member names may differ: "actors_dubl" belongs to actorsDubl and "operator" to
// operator_, so renaming a member leaves the JSON unchanged.
constexpr auto kCastFullDtoFields = std::tuple{
    field("title", &CastFullDto::title),
    field("title_orig", &CastFullDto::titleOrig),
    field("poster", &CastFullDto::poster),
    field("description", &CastFullDto::description),
    field("height", &CastFullDto::height),
    field("dateofbirth", &CastFullDto::dateofbirth),
    field("placeofbirth", &CastFullDto::placeofbirth),
    field("actors", &CastFullDto::actors),
    field("actors_dubl", &CastFullDto::actorsDubl),
    field("directors", &CastFullDto::directors),
    field("scenario", &CastFullDto::scenario),
    field("operator", &CastFullDto::operator_),
    field("producers", &CastFullDto::producers),
    field("composer", &CastFullDto::composer),
};

VYX_JSON_RECORD(CastFullDto, kCastFullDtoFields)
