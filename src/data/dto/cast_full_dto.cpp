/*
 * Reads a person's page from JSON and writes it back: the text fields first, then one film list
 * per role. The films themselves are converted by MovieDto through readList and writeList, so the
 * rules for a single film live there and not here.
 */
#include "data/dto/cast_full_dto.h"

using namespace lenient;

CastFullDto CastFullDto::fromJson(JsonValue map)
{
    CastFullDto c;
    c.title = _strOr(_at(map, "title"));
    // From here to the place of birth the fields are optional and can stay without a value; the
    // title is a plain string.
    c.titleOrig = _str(_at(map, "title_orig"));
    c.poster = _str(_at(map, "poster"));
    c.description = _str(_at(map, "description"));
    c.height = _str(_at(map, "height"));
    c.dateofbirth = _str(_at(map, "dateofbirth"));
    c.placeofbirth = _str(_at(map, "placeofbirth"));
    c.actors = readList<MovieDto>(_at(map, "actors"));
    c.actorsDubl = readList<MovieDto>(_at(map, "actors_dubl"));
    c.directors = readList<MovieDto>(_at(map, "directors"));
    c.scenario = readList<MovieDto>(_at(map, "scenario"));
    c.operator_ = readList<MovieDto>(_at(map, "operator"));
    c.producers = readList<MovieDto>(_at(map, "producers"));
    c.composer = readList<MovieDto>(_at(map, "composer"));
    return c;
}

Json CastFullDto::toJson() const
{
    Json j = Json::object();
    // Each key must match the one fromJson reads, such as "title_orig" for titleOrig, or the field
    // is lost when read back.
    j["title"] = toJsonValue(title);
    j["title_orig"] = toJsonValue(titleOrig);
    j["poster"] = toJsonValue(poster);
    j["description"] = toJsonValue(description);
    j["height"] = toJsonValue(height);
    j["dateofbirth"] = toJsonValue(dateofbirth);
    j["placeofbirth"] = toJsonValue(placeofbirth);
    j["actors"] = writeList(actors);
    j["actors_dubl"] = writeList(actorsDubl);
    j["directors"] = writeList(directors);
    j["scenario"] = writeList(scenario);
    j["operator"] = writeList(operator_);
    j["producers"] = writeList(producers);
    j["composer"] = writeList(composer);
    return j;
}
