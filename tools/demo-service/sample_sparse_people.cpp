#include "sample_catalogue.h"

using nlohmann::json;

// Person 900: a director with no dates, birthplace, height, photo or
// description, and films under "directors" only; the other lists are
// missing or null, as the service sometimes sends them.
json SampleCatalogue::sparseCastRecord(int personId) const
{
    if (personId != 900)
        return nullptr;
    json directed = json::array();
    for (const SampleFilm &f : m_films) {
        if (f.category == QLatin1String("movies") && directed.size() < 4)
            directed.push_back(listItem(f));
    }
    return {{"title", "Режиссёр Без Анкеты"},
            {"title_orig", nullptr},
            {"directors", directed},
            {"actors", json::array()},
            {"actors_dubl", nullptr}};
}
