/*
 * Maps the "next_page" marker and the list of films, each converted by MovieDto.
 */
#include "data/dto/movies_page.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

constexpr auto kMoviesPageFields = std::tuple{field("next_page", &MoviesPage::nextPage), field("items", &MoviesPage::items)};

VYX_JSON_RECORD(MoviesPage, kMoviesPageFields)
