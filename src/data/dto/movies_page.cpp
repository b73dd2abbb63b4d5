/*
 * Converts a listing page; items written back lose whatever MovieDto::toJson leaves out.
 */
#include "data/dto/movies_page.h"

using namespace lenient;

MoviesPage MoviesPage::fromJson(JsonValue map)
{
    MoviesPage p;
    p.nextPage = _str(_at(map, "next_page"));
    p.items = readList<MovieDto>(_at(map, "items"));
    return p;
}

Json MoviesPage::toJson() const
{
    return Json{{"next_page", toJsonValue(nextPage)}, {"items", writeList(items)}};
}
