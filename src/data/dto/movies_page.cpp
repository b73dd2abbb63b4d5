#include "data/dto/movies_page.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

constexpr auto kMoviesPageFields = std::tuple{field("next_page", &MoviesPage::nextPage), field("items", &MoviesPage::items)};

MoviesPage MoviesPage::fromJson(JsonValue map)
{
    return readFields(map, kMoviesPageFields);
}

Json MoviesPage::toJson() const
{
    return writeFields(*this, kMoviesPageFields);
}
