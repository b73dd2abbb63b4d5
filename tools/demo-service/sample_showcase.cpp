// Three films after the generated catalogue that between them show every
// part of the film page: no ratings at all, a single voice-over, trailers
// with and without a season, people without photos, and a series whose
// player data numbers the episodes of one season "01", "02", ... while its
// descriptive data writes 1, 2, ...
#include "sample_catalogue.h"

using nlohmann::json;

namespace {

// The number also sets the film's place: make() adds showcase - 1 to the first free id, so these
// values must stay distinct and run on from 1. Two equal ones would give two films the same id.
constexpr int kNoRatings = 1;
constexpr int kOneVoice = 2;
constexpr int kSeries = 3;

// The JSON library works with std::string in UTF-8, which is what toStdString() gives, so Cyrillic
// titles pass through unchanged.
std::string s(const QString &text)
{
    return text.toStdString();
}

} // namespace

// Call it once the generated films are in m_films: the new ids continue from the last one there,
// and the two indexes store positions in that list.
void SampleCatalogue::addShowcaseFilms()
{
    // With 1150 as the last id the three films get 1151, 1152 and 1153; an empty catalogue starts
    // at 1001.
    const int first = m_films.isEmpty() ? 1001 : m_films.last().id + 1;
    auto make = [&](int showcase, const QString &category, const QString &title, const QString &titleEn) {
        SampleFilm f;
        f.id = first + showcase - 1;
        f.showcase = showcase;
        f.category = category;
        f.title = title;
        f.titleEn = titleEn;
        f.year = 2026;
        f.quality = QStringLiteral("1080p");
        // The step of 3 keeps the ids distinct: film 1151 gets 703453, the pair that the film soak
        // in ui_snapshot.cpp spells out, so a new formula has to be carried over there.
        f.collapseId = QString::number(700000 + f.id * 3);
        f.premiereWorld = QDate(2026, 2, 13);
        f.premiereRu = QDate(2026, 3, 5);
        f.shape = 0;
        f.actors = {500, 501, 502, 503, 504, 505};
        f.directors = {510};
        f.writers = {510, 511}; // the director also wrote it: one crew card
        f.producers = {512};
        f.operators = {513};
        f.composers = {514};
        return f;
    };

    // No rating or vote is set for this film; showcaseRecord() then removes those keys from its
    // JSON, so a client sees them absent and not as zeros.
    SampleFilm plain = make(kNoRatings, QStringLiteral("movies"), QStringLiteral("Тишина над перевалом"),
                            QStringLiteral("Silence over the Pass"));
    plain.genres = {QStringLiteral("драма")};
    plain.countries = {QStringLiteral("Россия")};
    plain.age = 12;
    plain.minutes = 94;
    plain.description = QStringLiteral("Фильм, о котором ещё никто не высказался: у него нет ни одной оценки.");
    plain.hasTorrents = false;
    plain.dubbing = {};

    SampleFilm single = make(kOneVoice, QStringLiteral("movies"), QStringLiteral("Маяк на краю карты"),
                             QStringLiteral("Lighthouse at the Edge of the Map"));
    single.genres = {QStringLiteral("приключения"), QStringLiteral("драма")};
    single.countries = {QStringLiteral("Россия"), QStringLiteral("Франция")};
    single.kp = 7.8;
    single.imdb = 7.4;
    single.tmdb = 7.1;
    single.vyx = 8.2;
    single.overall = 7.8;
    single.votesKp = 48211;
    single.votesImdb = 12034;
    single.votesTmdb = 845;
    single.votesVyx = 312;
    single.age = 16;
    single.minutes = 128;
    single.finished = true;
    single.description = QStringLiteral("Смотритель маяка на далёком острове находит старую карту, на которой его маяка нет. "
                                        "Чтобы понять, куда он светит, ему придётся пройти по следам прежних смотрителей.");
    single.dubbing = {520, 521};

    SampleFilm series =
        make(kSeries, QStringLiteral("series"), QStringLiteral("Северный сигнал"), QStringLiteral("Northern Signal"));
    series.genres = {QStringLiteral("фантастика"), QStringLiteral("детектив")};
    series.countries = {QStringLiteral("Россия")};
    series.kp = 8.4;
    series.imdb = 8.1;
    series.tmdb = 7.9;
    series.vyx = 8.7;
    series.overall = 8.4;
    series.votesKp = 152003;
    series.votesImdb = 40210;
    series.votesTmdb = 2210;
    series.votesVyx = 1204;
    series.age = 18;
    series.minutes = 52;
    // The episode count is per season: showcasePlayerUrls() runs through all 6 in each of the 3
    // seasons and writes 18 entries.
    series.seasons = 3;
    series.episodes = 6;
    series.canceled = true;
    series.lgbt = true;
    series.adver = true;
    series.description = QStringLiteral("Полярная станция ловит сигнал, которого не может быть: он приходит из завтрашнего дня. "
                                        "Три сезона о связистах, которые пытаются успеть раньше собственных сообщений.");
    series.dubbing = {520};

    // The links need the ids of all three films, so they are set after the last make() and before
    // the loop below copies the films into the catalogue.
    plain.sequels = {single.id};
    single.sequels = {plain.id, series.id};
    series.sequels = {single.id, plain.id};

    for (const SampleFilm &f : {plain, single, series}) {
        // The size before the append is the position the film is about to take, so both inserts
        // must come before m_films grows.
        m_filmIndex.insert(f.id, int(m_films.size()));
        m_collapseIndex.insert(f.collapseId, int(m_films.size()));
        m_films << f;
    }
}

// Edits a record that is already built. With full false only the ratings are dropped; the later
// steps expect the people and seasons of a full record.
void SampleCatalogue::showcaseRecord(const SampleFilm &f, json &j, bool full) const
{
    if (f.showcase == kNoRatings) {
        for (const char *key : {"overl_rating", "kp_rating", "imdb_rating", "tmdb_rating", "vyx_rating", "kinopoisk_votes",
                                "imdb_votes", "tmdb_votes", "vyx_votes"})
            j.erase(key);
    }
    if (!full)
        return;
    // Some people have no photo: their cards show the person icon.
    for (const char *key : {"actors", "actors_dubl"}) {
        // contains() is asked first because j[key] on a record without the key would insert a null
        // under it.
        if (!j.contains(key) || !j[key].is_array())
            continue;
        // In a list of six people, indexes 2 and 5 lose their photo.
        for (size_t i = 0; i < j[key].size(); ++i)
            if (i % 3 == 2)
                j[key][i]["poster"] = "";
    }
    if (f.showcase == kSeries) {
        j["next_episode"] = "2027-03-01";
        // Episode descriptions for every episode of the first season.
        for (auto &season : j["seasons"]) {
            // The season is compared as text, so a numeric 1 would not match. Episodes that
            // already have a description keep it.
            for (auto &ep : season["series"]) {
                if (season["season"] == "1" && !ep.contains("descr"))
                    ep["descr"] = s(QStringLiteral("Связисты расшифровывают новое сообщение и спорят, стоит ли ему верить."));
            }
        }
    }
}

// The four keys after the address are set for every film, as empty arrays where there is nothing
// to list. A film outside the showcase gets just that: its address and three empty lists.
json SampleCatalogue::showcasePlayerUrls(const SampleFilm &f) const
{
    const QString embed = embedUrl(f);
    const QString trailerUrl = m_config.origin(m_config.playerPagesHost) + QStringLiteral("/embed/trailer/") + f.collapseId;
    json j;
    j["iframe_url"] = s(embed);
    j["voices"] = json::array();
    j["trailers"] = json::array();
    j["seasons"] = json::array();
    switch (f.showcase) {
    case kNoRatings:
        break; // no voice-over named: the player asks
    case kOneVoice:
        j["voices"] = {"Дубляж"};
        // One trailer is complete, one has an empty name and one has no address key, so a client
        // meets each case in one list.
        j["trailers"] = json::array({{{"name", "Трейлер"}, {"iframe_url", s(trailerUrl)}},
                                     {{"name", ""}, {"iframe_url", s(trailerUrl + QStringLiteral("?teaser=1"))}},
                                     {{"name", "Тизер без адреса"}}});
        break;
    case kSeries: {
        const QStringList voices = {QStringLiteral("Дубляж"), QStringLiteral("Многоголосый"), QStringLiteral("Оригинал")};
        for (const QString &v : voices)
            j["voices"].push_back(s(v));
        // The last entry has no season key, unlike the two before it.
        j["trailers"] = json::array(
            {{{"name", "Трейлер первого сезона"}, {"iframe_url", s(trailerUrl + QStringLiteral("?season=1"))}, {"season", "1"}},
             {{"name", "Трейлер второго сезона"}, {"iframe_url", s(trailerUrl + QStringLiteral("?season=2"))}, {"season", "2"}},
             {{"name", "Финальный трейлер"}, {"iframe_url", s(trailerUrl)}}});
        for (int season = 1; season <= f.seasons; ++season) {
            json episodes = json::array();
            for (int e = 1; e <= f.episodes; ++e) {
                // Season 2 writes its numbers with a leading zero.
                const QString number = season == 2 ? QStringLiteral("%1").arg(e, 2, 10, QLatin1Char('0')) : QString::number(e);
                // Seasons are 365 days apart and episodes 7: season 2, episode 3 comes 365 + 14
                // days after 13 February 2026, on 2027-02-27.
                json ep{{"episode", s(number)},
                        {"name", s(QStringLiteral("Серия %1").arg(e))},
                        {"release_world", s(f.premiereWorld.addDays((season - 1) * 365 + (e - 1) * 7).toString(Qt::ISODate))}};
                // The last episode of the last season is announced but not out yet.
                const bool out = !(season == f.seasons && e == f.episodes);
                // The address carries the plain number even in season 2, where the key says "03"
                // but the query says episode=3. Episode 6 of season 3 gets an empty address, which
                // marks it as not out.
                ep["iframe_url"] = out ? s(embed + QStringLiteral("?season=%1&episode=%2").arg(season).arg(e)) : "";
                // Episodes 3 and 6 have no poster key at all, which differs from an empty address.
                if (e % 3 != 0)
                    ep["iframe_poster"] = s(m_config.origin(m_config.catalogueHost)
                                            + QStringLiteral("/img/snap/%1_%2_%3.png").arg(f.id).arg(season).arg(e));
                json ev = json::array();
                for (const QString &v : voices)
                    ev.push_back(s(v));
                ep["voices"] = ev;
                episodes.push_back(ep);
            }
            j["seasons"].push_back({{"season", s(QString::number(season))}, {"episodes", episodes}});
        }
        break;
    }
    default:
        break;
    }
    return j;
}
