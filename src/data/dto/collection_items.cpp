/*
 * Reads a collection's films from a list under "movies" or "items" and writes them back under
 * "movies".
 */
#include "data/dto/collection_items.h"

using namespace lenient;

CollectionItems CollectionItems::fromJson(JsonValue map)
{
    CollectionItems c;
    for (const JsonValue e : _list(_pick(map, {"movies", "items"})).elements()) {
        // Other elements, such as a bare number, never reach MovieDto.
        if (!e.isObject())
            continue;
        if (auto m = MovieDto::tryFromJson(e))
            c.movies.append(std::move(*m));
    }
    return c;
}

Json CollectionItems::toJson() const
{
    return Json{{"movies", writeList(movies)}};
}
