#include "data/dto/collection_items.h"

using namespace lenient;

CollectionItems CollectionItems::fromJson(const Json &map)
{
    CollectionItems c;
    for (const Json &e : _list(_pick(map, {"movies", "items"}))) {
        if (!e.is_object())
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
