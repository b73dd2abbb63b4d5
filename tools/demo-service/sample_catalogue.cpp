/*
 * Generates a made-up film catalogue in memory from fixed seeds and turns it into JSON replies.
 * The constructor creates people, then films that refer to them by id, then collections that refer
 * to films by id. select() filters the films, listItem() writes the short record, and
 * fullRecord(), castRecord() and collection() build on that record. A generated film's shape, its
 * id modulo 6, decides which key spellings and value types its record uses, so a client meets
 * several variants. rate() and addComment() change the data in memory afterwards.
 */
#include "sample_catalogue.h"

#include "sample_rng.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

using nlohmann::json;

namespace {

// Gives UTF-8, the encoding nlohmann::json expects in its strings; by default dump() throws on
// text that is not valid UTF-8.
std::string s(const QString &text)
{
    return text.toStdString();
}

// std::round() takes halves away from zero, so 7.25 becomes 72.5, then 73, then 7.3.
double round1(double v)
{
    return std::round(v * 10.0) / 10.0;
}

// Keeps the trailing zero that a JSON number would lose: 8 becomes "8.0".
QString oneDecimal(double v)
{
    return QString::number(round1(v), 'f', 1);
}

// The Russian and English word lists run in parallel: the same index must mean the same word in
// both, and both must have the same length, or title_en stops matching title.
const QStringList kAdjectives = {
    QStringLiteral("Тихий"),  QStringLiteral("Последний"), QStringLiteral("Северный"), QStringLiteral("Красный"),
    QStringLiteral("Ночной"), QStringLiteral("Золотой"),   QStringLiteral("Дальний"),  QStringLiteral("Стеклянный"),
    QStringLiteral("Лунный"), QStringLiteral("Железный"),  QStringLiteral("Горький"),  QStringLiteral("Весенний"),
    QStringLiteral("Тайный"), QStringLiteral("Белый"),     QStringLiteral("Шумный"),   QStringLiteral("Забытый")};
// The 19 nouns share no factor with the 16 adjectives, which helps the title formula in
// generateFilms() spread its pairs.
const QStringList kNouns = {
    QStringLiteral("берег"),   QStringLiteral("рубеж"),   QStringLiteral("ветер"), QStringLiteral("город"),
    QStringLiteral("поезд"),   QStringLiteral("сад"),     QStringLiteral("маяк"),  QStringLiteral("остров"),
    QStringLiteral("лес"),     QStringLiteral("дом"),     QStringLiteral("путь"),  QStringLiteral("сигнал"),
    QStringLiteral("экипаж"),  QStringLiteral("отель"),   QStringLiteral("архив"), QStringLiteral("перевал"),
    QStringLiteral("фронтир"), QStringLiteral("караван"), QStringLiteral("код")};
const QStringList kEnAdjectives = {
    QStringLiteral("Silent"), QStringLiteral("Last"),   QStringLiteral("Northern"), QStringLiteral("Red"),
    QStringLiteral("Night"),  QStringLiteral("Golden"), QStringLiteral("Far"),      QStringLiteral("Glass"),
    QStringLiteral("Lunar"),  QStringLiteral("Iron"),   QStringLiteral("Bitter"),   QStringLiteral("Spring"),
    QStringLiteral("Secret"), QStringLiteral("White"),  QStringLiteral("Loud"),     QStringLiteral("Forgotten")};
const QStringList kEnNouns = {
    QStringLiteral("Shore"),    QStringLiteral("Line"),    QStringLiteral("Wind"),       QStringLiteral("City"),
    QStringLiteral("Train"),    QStringLiteral("Garden"),  QStringLiteral("Lighthouse"), QStringLiteral("Island"),
    QStringLiteral("Forest"),   QStringLiteral("House"),   QStringLiteral("Road"),       QStringLiteral("Signal"),
    QStringLiteral("Crew"),     QStringLiteral("Hotel"),   QStringLiteral("Archive"),    QStringLiteral("Pass"),
    QStringLiteral("Frontier"), QStringLiteral("Caravan"), QStringLiteral("Code")};
const QStringList kCountries = {QStringLiteral("Россия"),         QStringLiteral("США"),    QStringLiteral("Франция"),
                                QStringLiteral("Великобритания"), QStringLiteral("Япония"), QStringLiteral("Германия"),
                                QStringLiteral("Корея Южная"),    QStringLiteral("Италия"), QStringLiteral("Испания"),
                                QStringLiteral("Канада")};
// Women stand at even positions and men at odd ones; generatePeople() reads the gender from that
// position. A name added out of turn would get the wrong surname form.
const QStringList kFirstNames = {QStringLiteral("Анна"),    QStringLiteral("Иван"),   QStringLiteral("Мария"),
                                 QStringLiteral("Пётр"),    QStringLiteral("Ольга"),  QStringLiteral("Дмитрий"),
                                 QStringLiteral("Елена"),   QStringLiteral("Сергей"), QStringLiteral("Наталья"),
                                 QStringLiteral("Алексей"), QStringLiteral("Ксения"), QStringLiteral("Михаил")};
// Each surname has to work in both genders by adding or dropping a final "а", since
// generatePeople() converts it that way.
const QStringList kLastNames = {QStringLiteral("Орлова"),  QStringLiteral("Соколов"),  QStringLiteral("Лебедева"),
                                QStringLiteral("Волков"),  QStringLiteral("Зайцева"),  QStringLiteral("Морозов"),
                                QStringLiteral("Белова"),  QStringLiteral("Кузнецов"), QStringLiteral("Павлова"),
                                QStringLiteral("Смирнов"), QStringLiteral("Егорова"),  QStringLiteral("Титов")};
const QStringList kPlaces = {QStringLiteral("Москва, Россия"),    QStringLiteral("Санкт-Петербург, Россия"),
                             QStringLiteral("Лос-Анджелес, США"), QStringLiteral("Париж, Франция"),
                             QStringLiteral("Токио, Япония"),     QStringLiteral("Лондон, Великобритания")};
const QStringList kVoices = {QStringLiteral("Оригинал"), QStringLiteral("Дубляж"), QStringLiteral("Многоголосый"),
                             QStringLiteral("Авторский"), QStringLiteral("Субтитры")};

// One category of the generated catalogue: its name, the exact number of films, the genres to draw
// from, and whether its films get seasons and episodes.
struct CategoryPlan {
    const char *value;
    int count;
    QStringList genres;
    bool series;
};

// The order and the counts here fix the film ids, which run on from 1001: movies take 1001 to
// 1150, series 1151 to 1240, toons 1241 to 1290. Changing a count or inserting a category
// renumbers all that follow, including the ids that SampleAccounts lists as followed.
const QList<CategoryPlan> &plans()
{
    static const QList<CategoryPlan> p = {
        {"movies",
         150,
         {QStringLiteral("драма"), QStringLiteral("комедия"), QStringLiteral("боевик"), QStringLiteral("триллер"),
          QStringLiteral("фантастика"), QStringLiteral("ужасы"), QStringLiteral("мелодрама"), QStringLiteral("детектив"),
          QStringLiteral("приключения")},
         false},
        {"series",
         90,
         {QStringLiteral("драма"), QStringLiteral("детектив"), QStringLiteral("комедия"), QStringLiteral("фантастика"),
          QStringLiteral("криминал")},
         true},
        {"toons",
         50,
         {QStringLiteral("мультфильм"), QStringLiteral("семейный"), QStringLiteral("комедия"), QStringLiteral("приключения")},
         false},
        {"anime",
         40,
         {QStringLiteral("аниме"), QStringLiteral("фэнтези"), QStringLiteral("приключения"), QStringLiteral("драма")},
         true},
        {"documentary",
         35,
         {QStringLiteral("документальный"), QStringLiteral("история"), QStringLiteral("природа"), QStringLiteral("биография")},
         false},
        {"show",
         30,
         {QStringLiteral("реальное ТВ"), QStringLiteral("ток-шоу"), QStringLiteral("игра"), QStringLiteral("музыка")},
         true},
        {"adult", 25, {QStringLiteral("для взрослых"), QStringLiteral("мелодрама"), QStringLiteral("драма")}, false},
    };
    return p;
}

// Compares whole entries, not parts: "Драма" finds "драма" but does not find "мелодрама". Trimming
// lets a query list such as "драма, комедия" work with the space after its comma.
bool containsFold(const QStringList &have, const QString &wanted)
{
    for (const QString &h : have)
        if (h.compare(wanted.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// The order matters: films draw their cast from m_people, and collections pick from m_films as it
// stands at that moment. With no people yet, the random index in generateFilms() would have an
// empty range.
SampleCatalogue::SampleCatalogue(const DemoConfig &config) : m_config(config)
{
    generatePeople();
    generateFilms();
    generateCollections();
    addShowcaseFilms();
}

// Makes 144 people, 12 first names times 12 surnames, so that each pairing occurs once.
void SampleCatalogue::generatePeople()
{
    SampleRng rng(0x5eed0001);
    for (int i = 0; i < 144; ++i) {
        SamplePerson p;
        // Ids must stay contiguous from 500, because person() turns an id into a list position by
        // subtraction.
        p.id = 500 + i;
        const QString first = kFirstNames[i % kFirstNames.size()];
        // Adding the block number shifts the surnames by one for each round of first names. Person
        // 0 takes surname 0, while person 12, with the same first name, takes (1 + 12) % 12 = 1.
        QString last = kLastNames[(i / kFirstNames.size() + i) % kLastNames.size()];
        // Surnames in the list alternate by gender; match the first name's.
        const bool female = (i % kFirstNames.size()) % 2 == 0;
        const bool lastFemale = last.endsWith(QStringLiteral("а"));
        // For example, person 12 pairs "Анна" with "Соколов" and becomes "Анна Соколова", and
        // person 13 pairs "Иван" with "Лебедева" and becomes "Иван Лебедев".
        if (female && !lastFemale)
            last += QStringLiteral("а");
        else if (!female && lastFemale)
            last.chop(1);
        p.name = first + QLatin1Char(' ') + last;
        p.nameOrig = QStringLiteral("Person %1").arg(p.id);
        // Stopping at day 28 keeps the date valid in every month, February included.
        p.birth = QDate(rng.range(1940, 2005), rng.range(1, 12), rng.range(1, 28));
        p.place = rng.pick(kPlaces);
        p.height = rng.range(155, 198);
        m_people << p;
    }
}

// Works through the plans one franchise at a time. All films share one random stream, so adding,
// removing or reordering a draw changes the values that come after it, in later films too.
void SampleCatalogue::generateFilms()
{
    SampleRng rng(0x5eed0002);
    int id = 1001;
    int titleIndex = 0;
    for (const CategoryPlan &plan : plans()) {
        int left = plan.count;
        while (left > 0) {
            // Franchises of one to three parts share a base title and list each other as sequels.
            const int parts = qMin(left, rng.chance(20) ? rng.range(2, 3) : 1);
            // The adjective advances with every title and the noun by seven, plus one more after
            // each round of adjectives. Title 0 is "Тихий берег", title 1 "Последний остров" and
            // title 16 "Тихий код", from (112 + 1) % 19 = 18. A pair first comes back after 304
            // titles.
            const QString base = kAdjectives[titleIndex % kAdjectives.size()] + QLatin1Char(' ')
                + kNouns[(titleIndex * 7 + titleIndex / kAdjectives.size()) % kNouns.size()];
            const QString baseEn = kEnAdjectives[titleIndex % kEnAdjectives.size()] + QLatin1Char(' ')
                + kEnNouns[(titleIndex * 7 + titleIndex / kEnAdjectives.size()) % kEnNouns.size()];
            // Advances once per franchise, not per film, so all parts keep the same base title.
            ++titleIndex;
            QList<int> ids;
            const int firstYear = rng.range(1978, 2022);
            for (int part = 0; part < parts; ++part) {
                SampleFilm f;
                f.id = id++;
                ids << f.id;
                f.category = QString::fromLatin1(plan.value);
                // The first part has no number; the second is " 2" and the third " 3".
                const QString suffix = part == 0 ? QString() : QStringLiteral(" %1").arg(part + 1);
                f.title = base + suffix;
                f.titleEn = baseEn + suffix;
                // The first part gets firstYear itself, since part is 0. A start in 2022 with a
                // draw of 3 would put the third part in 2028, so it is held at 2026.
                f.year = qMin(2026, firstYear + part * rng.range(1, 3));
                // This draw is unconditional, so the genre list is never empty and the description
                // below can take its first entry. A second genre is added only if it differs.
                f.genres << plan.genres[rng.range(0, int(plan.genres.size()) - 1)];
                if (rng.chance(60)) {
                    const QString g = rng.pick(plan.genres);
                    if (!f.genres.contains(g))
                        f.genres << g;
                }
                f.countries << rng.pick(kCountries);
                if (rng.chance(25)) {
                    const QString c = rng.pick(kCountries);
                    if (!f.countries.contains(c))
                        f.countries << c;
                }
                // The other scores are the kp score plus a small offset, so one film is rated
                // alike everywhere. The bounds keep an offset from leaving the scale: 9.2 + 1.0 is
                // cut to 9.8 for imdb.
                f.kp = round1(rng.real(3.0, 9.2));
                f.imdb = round1(qBound(1.0, f.kp + rng.real(-1.0, 1.0), 9.8));
                f.tmdb = round1(qBound(1.0, f.kp + rng.real(-1.2, 0.8), 9.8));
                f.vyx = round1(qBound(1.0, f.kp + rng.real(-0.5, 0.5), 10.0));
                // The mean of three scores, without tmdb: 7.3, 7.8 and 7.4 give 7.5.
                f.overall = round1((f.kp + f.imdb + f.vyx) / 3.0);
                f.votesKp = rng.range(50, 900000);
                f.votesImdb = rng.range(20, 1500000);
                f.votesTmdb = rng.range(5, 30000);
                f.votesVyx = rng.range(0, 5000);
                f.quality = rng.chance(12) ? QStringLiteral("TS")
                    : rng.chance(50)       ? QStringLiteral("1080p")
                                           : QStringLiteral("720p");
                f.originalAudio = rng.chance(40);
                // Comparing with a QByteArray compares the characters; two plain char pointers
                // would compare addresses.
                f.age = plan.value == QByteArrayLiteral("adult") ? 18 : QList<int>{0, 6, 12, 16, 18}.at(rng.range(0, 4));
                // Caps the drawn age and leaves lower ones alone: 16 becomes 6, 0 stays 0.
                if (plan.value == QByteArrayLiteral("toons"))
                    f.age = qMin(f.age, 6);
                f.minutes = plan.series ? rng.range(22, 58) : rng.range(70, 170);
                // Multiplying by three keeps these ids distinct for distinct films: film 1001 gets
                // "703003".
                f.collapseId = QString::number(700000 + f.id * 3);
                // The first arg() call fills the three text places in one pass and the second
                // fills the year.
                f.description = QStringLiteral("«%1» — %2 о том, как %3. Сюжет разворачивается в %4 году.")
                                    .arg(f.title, f.genres.first(),
                                         rng.pick(QStringList{QStringLiteral("старые друзья снова встречаются"),
                                                              QStringLiteral("маленький город хранит большую тайну"),
                                                              QStringLiteral("экипаж теряет связь с Землёй"),
                                                              QStringLiteral("семья переезжает к морю"),
                                                              QStringLiteral("детектив идёт по ложному следу")}))
                                    .arg(f.year);
                // Draws n people but drops repeats, so the list may be shorter than n; for n of
                // one or more it has at least one entry.
                auto people = [&](int n) {
                    QList<int> list;
                    for (int k = 0; k < n; ++k) {
                        const int pid = 500 + rng.range(0, int(m_people.size()) - 1);
                        if (!list.contains(pid))
                            list << pid;
                    }
                    return list;
                };
                f.actors = people(rng.range(2, 8));
                f.dubbing = rng.chance(40) ? people(rng.range(1, 3)) : QList<int>{};
                f.directors = people(1);
                f.writers = people(rng.range(1, 2));
                f.producers = rng.chance(70) ? people(rng.range(1, 2)) : QList<int>{};
                f.operators = rng.chance(60) ? people(1) : QList<int>{};
                f.composers = rng.chance(60) ? people(1) : QList<int>{};
                // Films outside series plans skip this block, and the record builders use seasons
                // > 0 as their test for a series.
                if (plan.series) {
                    f.seasons = rng.range(1, 4);
                    f.episodes = rng.range(3, 10);
                    f.finished = rng.chance(50);
                    // A finished series is never marked canceled, and the draw is made only for
                    // unfinished ones.
                    f.canceled = !f.finished && rng.chance(15);
                }
                f.lgbt = rng.chance(5);
                f.adver = rng.chance(15);
                f.premiereWorld = QDate(f.year, rng.range(1, 12), rng.range(1, 28));
                f.premiereRu = f.premiereWorld.addDays(rng.range(0, 60));
                // These three come from the id, not from the random stream, so gaps are easy to
                // predict: film 1015 has no poster and film 1005 has no torrents.
                f.hasPoster = f.id % 29 != 0;
                f.hasTorrents = f.id % 5 != 0;
                // Gives 0 to 5. Film 1001 has shape 5, film 1002 shape 0 and film 1003 shape 1.
                f.shape = f.id % 6;
                m_films << f;
            }
            // The franchise just added occupies the last ids.size() places. Linking waits until
            // all its parts exist, so each can name the others: in a trilogy 1001 to 1003, film
            // 1002 lists 1001 and 1003. A single film lists nothing.
            for (qsizetype k = m_films.size() - ids.size(); k < m_films.size(); ++k)
                for (int other : ids)
                    if (other != m_films[k].id)
                        m_films[k].sequels << other;
            left -= parts;
        }
    }
    // Both maps hold positions in m_films, not pointers, so they survive growth at the end of the
    // list. Removing or reordering films would need them rebuilt.
    for (int i = 0; i < m_films.size(); ++i) {
        m_filmIndex.insert(m_films[i].id, i);
        m_collapseIndex.insert(m_films[i].collapseId, i);
    }
}

// Each theme takes the first 18 matching films in id order. Adult films are excluded by category
// because they share genres such as "драма" with the ordinary ones.
void SampleCatalogue::generateCollections()
{
    const QList<QPair<QString, QString>> themes = {
        {QStringLiteral("Лучшие драмы"), QStringLiteral("драма")},
        {QStringLiteral("Смешно до слёз"), QStringLiteral("комедия")},
        {QStringLiteral("Погоня и выстрелы"), QStringLiteral("боевик")},
        {QStringLiteral("Другие миры"), QStringLiteral("фантастика")},
        {QStringLiteral("Для всей семьи"), QStringLiteral("семейный")},
        {QStringLiteral("Загадки и сыщики"), QStringLiteral("детектив")},
        {QStringLiteral("Аниме-вечер"), QStringLiteral("аниме")},
        {QStringLiteral("Наша планета"), QStringLiteral("природа")},
    };
    int id = 1;
    for (const auto &[title, genre] : themes) {
        // Collections 3 and 6 set the last field, which makes collection() name its list "items"
        // instead of "movies".
        Collection c{id, title, {}, id % 3 == 0};
        for (const SampleFilm &f : std::as_const(m_films))
            if (f.category != QLatin1String("adult") && f.genres.contains(genre) && c.films.size() < 18)
                c.films << f.id;
        m_collections << c;
        ++id;
    }
}

// Returns null for an unknown id. The pointer leads into m_films, so it sees later rating changes
// and must not outlive a change to that list's size.
const SampleFilm *SampleCatalogue::film(int id) const
{
    const auto it = m_filmIndex.constFind(id);
    return it == m_filmIndex.cend() ? nullptr : &m_films[*it];
}

const SampleFilm *SampleCatalogue::filmByCollapse(const QString &collapseId) const
{
    const auto it = m_collapseIndex.constFind(collapseId);
    return it == m_collapseIndex.cend() ? nullptr : &m_films[*it];
}

// Ids below 500 give a negative index and ids past the last person are too large; both return
// null.
const SamplePerson *SampleCatalogue::person(int id) const
{
    const int index = id - 500;
    return index >= 0 && index < m_people.size() ? &m_people[index] : nullptr;
}

// Returns pointers to the films that pass every filter present in the query. A missing or
// unparsable number switches its filter off instead of matching nothing.
QList<const SampleFilm *> SampleCatalogue::select(const QString &category, const QUrlQuery &query, bool ageRestricted) const
{
    auto value = [&](const char *key) { return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded).trimmed(); };
    // Either the caller or the query can turn child mode on, but the query cannot turn it off.
    const bool childMode = ageRestricted || value("age") == QLatin1String("true");
    const QString cat = category.isEmpty() ? QStringLiteral("all") : category.toLower();
    QList<const SampleFilm *> out;
    if (cat == QLatin1String("adult") && childMode)
        return out;
    const QString search = value("search");
    // One flag serves all the number conversions, so each result must be saved before the next
    // conversion overwrites it.
    bool ok = false;
    const int fromYear = value("year").toInt(&ok);
    const bool hasFrom = ok;
    const int toYear = value("toyear").toInt(&ok);
    const bool hasTo = ok;
    // A second lower bound on the year, next to "year"; with both given, the later one wins. Zero
    // counts as not set.
    const int minYear = value("exclude_year").toInt(&ok);
    const bool hasMinYear = ok && minYear > 0;
    const double minRating = value("exclude_rating").toDouble(&ok);
    const bool hasMinRating = ok;
    // Empty parts are dropped, so a value of "," leaves an empty list and no filter.
    const QStringList countries = value("country").split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QStringList genres = value("genre").split(QLatin1Char(','), Qt::SkipEmptyParts);
    const bool noTs = value("exclude_quality").compare(QLatin1String("TS"), Qt::CaseInsensitive) == 0;
    const bool original = value("original_audio") == QLatin1String("true");

    // Runs from the end of the list, so generated films come out with the highest id first.
    for (auto it = m_films.crbegin(); it != m_films.crend(); ++it) {
        const SampleFilm &f = *it;
        // "all" leaves adult films out, so they appear only when that category is asked for by
        // name. Another category must match exactly, and an unknown one yields an empty result.
        if (cat == QLatin1String("all") ? f.category == QLatin1String("adult") : f.category != cat)
            continue;
        if (!search.isEmpty() && !f.title.contains(search, Qt::CaseInsensitive)
            && !f.titleEn.contains(search, Qt::CaseInsensitive))
            continue;
        if ((hasFrom && f.year < fromYear) || (hasTo && f.year > toYear) || (hasMinYear && f.year < minYear))
            continue;
        // The limit applies to the kp score, not to the overall one, and a film exactly at the
        // limit stays.
        if (hasMinRating && f.kp < minRating)
            continue;
        if (noTs && f.quality == QLatin1String("TS"))
            continue;
        if (original && !f.originalAudio)
            continue;
        // Still needed after the early return above, because films in ordinary categories can also
        // be rated 18.
        if (childMode && f.age >= 18)
            continue;
        // One match among the wanted countries is enough, and the genres below work the same way;
        // the two filters together must both pass.
        if (!countries.isEmpty()
            && std::none_of(countries.cbegin(), countries.cend(), [&](const QString &c) { return containsFold(f.countries, c); }))
            continue;
        if (!genres.isEmpty()
            && std::none_of(genres.cbegin(), genres.cend(), [&](const QString &g) { return containsFold(f.genres, g); }))
            continue;
        out << &f;
    }
    return out;
}

QString SampleCatalogue::posterUrl(int filmId) const
{
    return m_config.origin(m_config.catalogueHost) + QStringLiteral("/img/poster/%1.png").arg(filmId);
}

QString SampleCatalogue::personPhotoUrl(int personId) const
{
    return m_config.origin(m_config.catalogueHost) + QStringLiteral("/img/person/%1.png").arg(personId);
}

// The address carries the collapse id, which filmByCollapse() can turn back into a film: 1001 ends
// in "/embed/movie/703003".
QString SampleCatalogue::embedUrl(const SampleFilm &film) const
{
    return m_config.origin(m_config.playerPagesHost) + QStringLiteral("/embed/movie/") + film.collapseId;
}

// The base of every film record. Shapes 1 and 3 write most numbers as text, shape 2 drops the
// English title and the country, and shape 5 turns only the kp score into text.
json SampleCatalogue::listItem(const SampleFilm &f) const
{
    // Listings use a short record; some films write numbers as texts.
    const bool texts = f.shape == 1 || f.shape == 3;
    json j;
    j["id"] = f.shape == 2 ? json(f.id) : json(s(QString::number(f.id)));
    j["title"] = s(f.title);
    if (f.shape != 2)
        j["title_en"] = s(f.titleEn);
    j["year"] = texts ? json(s(QString::number(f.year))) : json(f.year);
    j["genres"] = s(f.genres.join(QStringLiteral(", ")));
    if (f.shape != 2)
        j["country"] = s(f.countries.join(QStringLiteral(", ")));
    // Without a poster the key is absent, not null or empty.
    if (f.hasPoster)
        j["poster"] = s(posterUrl(f.id));
    // The text form also gains a plus sign: 12 becomes "12+".
    j["age"] = texts ? json(s(QString::number(f.age) + QLatin1Char('+'))) : json(f.age);
    j["overl_rating"] = texts ? json(s(oneDecimal(f.overall))) : json(f.overall);
    j["kp_rating"] = f.shape == 5 ? json(s(oneDecimal(f.kp))) : json(f.kp);
    j["imdb_rating"] = texts ? json(s(oneDecimal(f.imdb))) : json(f.imdb);
    if (f.shape == 1)
        j["collapseQuality"] = s(f.quality);
    else
        j["collapse_quality"] = s(f.quality);
    // These are totals, not positions: the number of seasons and the number of episodes in each.
    if (f.seasons > 0) {
        j["season"] = texts ? json(s(QString::number(f.seasons))) : json(f.seasons);
        j["series"] = texts ? json(s(QString::number(f.episodes))) : json(f.episodes);
    }
    // Comes last, when the generated fields are already in the record.
    if (f.showcase)
        showcaseRecord(f, j, false);
    return j;
}

// Turns ids into short person records, in order, skipping ids that person() does not know. People
// whose id divides by four send it as text.
json SampleCatalogue::personList(const QList<int> &ids) const
{
    json list = json::array();
    for (int id : ids)
        if (const SamplePerson *p = person(id))
            list.push_back({{"id", p->id % 4 == 0 ? json(s(QString::number(p->id))) : json(p->id)},
                            {"name", s(p->name)},
                            {"poster", s(personPhotoUrl(p->id))}});
    return list;
}

// Builds the episode list of each season. For a film without seasons the loop does not run and the
// result is an empty array.
json SampleCatalogue::seasonsJson(const SampleFilm &f) const
{
    json seasons = json::array();
    for (int season = 1; season <= f.seasons; ++season) {
        json episodes = json::array();
        for (int e = 1; e <= f.episodes; ++e) {
            // Episodes come weekly and seasons 365 days apart, counted from the world premiere:
            // season 2, episode 3 falls 365 + 14 = 379 days after it.
            json ep{{"episode", s(QString::number(e))},
                    {"title", s(QStringLiteral("Серия %1").arg(e))},
                    {"date", s(f.premiereWorld.addDays((season - 1) * 365 + (e - 1) * 7).toString(Qt::ISODate))}};
            // Every third episode has no picture and every even one no description, so a reader
            // must accept both keys missing.
            if (e % 3 != 0)
                ep["snap"] = s(m_config.origin(m_config.catalogueHost)
                               + QStringLiteral("/img/snap/%1_%2_%3.png").arg(f.id).arg(season).arg(e));
            if (e % 2 == 1)
                ep["descr"] = s(QStringLiteral("Эпизод %1 сезона %2: события набирают ход.").arg(e).arg(season));
            episodes.push_back(ep);
        }
        seasons.push_back({{"season", f.shape == 1 ? json(season) : json(s(QString::number(season)))}, {"series", episodes}});
    }
    return seasons;
}

// Starts from the short record and adds the rest, so a change in listItem() shows up here as well.
// Shapes 1 and 3 depart most from the default spelling.
json SampleCatalogue::fullRecord(const SampleFilm &f) const
{
    json j = listItem(f);
    // Replaces the number that shape 2 got from listItem(), so the full record sends the id as
    // text for every shape before any showcase step.
    j["id"] = s(QString::number(f.id));
    j["duration"] = f.shape == 3 ? json(f.minutes) : json(s(QStringLiteral("%1 мин.").arg(f.minutes)));
    j["description"] = s(f.description);
    j["vyx_rating"] = f.shape == 1 ? json(s(oneDecimal(f.vyx))) : json(f.vyx);
    j["vyx_votes"] = f.shape == 1 ? json(s(QString::number(f.votesVyx))) : json(f.votesVyx);
    j["kinopoisk_votes"] = f.votesKp;
    if (f.shape != 2) {
        j["imdb_votes"] = s(QString::number(f.votesImdb));
        j["tmdb_rating"] = f.tmdb;
        j["tmdb_votes"] = f.votesTmdb;
    }
    // Each branch must write the collapse id, the Russian premiere and the dubbing cast, because
    // nothing below the switch does.
    switch (f.shape) {
    case 1:
        j["collapseId"] = s(f.collapseId);
        j["premiereRussia"] = s(f.premiereRu.toString(Qt::ISODate));
        j["premiereWorld"] = s(f.premiereWorld.toString(Qt::ISODate));
        j["actorsDubbing"] = personList(f.dubbing);
        break;
    case 3:
        // The snake-case key is present but null, and the real value sits under the camel-case
        // one, so testing for the key alone is not enough.
        j["collapse_id"] = nullptr;
        j["collapseId"] = s(f.collapseId);
        j["premiere_russia"] = s(f.premiereRu.toString(QStringLiteral("dd.MM.yyyy")));
        j["premiere_world"] = s(f.premiereWorld.toString(QStringLiteral("dd.MM.yyyy")));
        j["actors_dubl"] = personList(f.dubbing);
        break;
    default:
        // Shape 5 sends the id as a number: film 1001 gives 703003 without quotes.
        j["collapse_id"] = f.shape == 5 ? json(f.collapseId.toLongLong()) : json(s(f.collapseId));
        j["premiere_russia"] = s(f.premiereRu.toString(Qt::ISODate));
        if (f.shape != 2)
            j["premiere_world"] = s(f.premiereWorld.toString(Qt::ISODate));
        j["actors_dubl"] = personList(f.dubbing);
        break;
    }
    j["actors"] = personList(f.actors);
    j["directors"] = personList(f.directors);
    j["scenario"] = personList(f.writers);
    if (!f.producers.isEmpty())
        j["producer"] = personList(f.producers);
    if (!f.operators.isEmpty())
        j["operator"] = personList(f.operators);
    if (!f.composers.isEmpty())
        j["composer"] = personList(f.composers);
    // Sequel entries have a fixed form whatever the shape of either film: a numeric id and the
    // rating as text. The array is sent even when empty.
    json sequels = json::array();
    for (int id : f.sequels)
        if (const SampleFilm *o = film(id)) {
            json sj{{"id", o->id},
                    {"title", s(o->title)},
                    {"genres", s(o->genres.join(QStringLiteral(", ")))},
                    {"overl_rating", s(oneDecimal(o->overall))}};
            if (o->hasPoster)
                sj["poster"] = s(posterUrl(o->id));
            sequels.push_back(sj);
        }
    j["sequels"] = sequels;
    if (f.seasons > 0) {
        j["seasons"] = seasonsJson(f);
        // Truth values arrive in several spellings.
        if (f.shape == 1) {
            // As with the collapse id in shape 3, the plain key is null and the value follows
            // under another name.
            j["canceled"] = nullptr;
            j["series_canceled"] = f.canceled ? "1" : "0";
            j["series_finished"] = f.finished ? "yes" : "no";
            // The day is 1 + id % 28, so it stays between 1 and 28. Film 1153 has shape 1 and 1153
            // % 28 = 5, which gives 2027-01-06 if the series is unfinished.
            if (!f.finished)
                j["nextEpisode"] = s(QDate(2027, 1, 1 + f.id % 28).toString(Qt::ISODate));
        } else {
            j["canceled"] = f.shape == 3 ? json(f.canceled ? 1 : 0) : json(f.canceled);
            j["finished"] = f.shape == 3 ? json(f.finished ? "true" : "false") : json(f.finished);
            if (!f.finished)
                j["next_episode"] = s(QDate(2027, 1, 1 + f.id % 28).toString(Qt::ISODate));
        }
    }
    j["lgbt"] = f.shape == 3 ? json(f.lgbt ? "yes" : "no") : json(f.lgbt);
    j["adver"] = f.shape == 3 ? json(f.adver ? 1 : 0) : json(f.adver);
    // Holds for every second film of shape 4: 1012 % 12 is 4, so it qualifies, while 1006 % 12 is
    // 10 and does not.
    if (f.shape == 4 && f.id % 12 == 4)
        j["playerUrls"] = playerUrls(f).dump(); // a JSON text, not an object
    // Film 1001 carries its torrents inline; film 1025 has the same shape but divides by five, so
    // it has none to carry.
    if (f.shape == 5 && f.hasTorrents)
        j["torrents"] = torrents(f);
    // A showcase film has already been through this step once inside listItem(); the true argument
    // marks the full record.
    if (f.showcase)
        showcaseRecord(f, j, true);
    return j;
}

// Describes one person and scans the whole film list once per role, as films hold person ids but
// people hold no film ids.
json SampleCatalogue::castRecord(const SamplePerson &p) const
{
    json j{{"title", s(p.name)},
           {"title_orig", s(p.nameOrig)},
           {"poster", s(personPhotoUrl(p.id))},
           {"dateofbirth", s(p.birth.toString(Qt::ISODate))},
           {"placeofbirth", s(p.place)}};
    // Height is missing when the id divides by three and the description when it divides by four,
    // so person 504 lacks both.
    if (p.id % 3 != 0)
        j["height"] = s(QStringLiteral("%1 см").arg(p.height));
    if (p.id % 4 != 0)
        j["description"] = s(QStringLiteral("%1 — артист, известный ролями в жанровом кино.").arg(p.name));
    // Pairs each JSON key with the SampleFilm list it is read from, so a new role needs one more
    // entry and no new loop. The producers' key is plural here but singular in fullRecord().
    const QList<QPair<const char *, QList<int> SampleFilm::*>> roles = {
        {"actors", &SampleFilm::actors},     {"actors_dubl", &SampleFilm::dubbing}, {"directors", &SampleFilm::directors},
        {"scenario", &SampleFilm::writers},  {"operator", &SampleFilm::operators},  {"producers", &SampleFilm::producers},
        {"composer", &SampleFilm::composers}};
    for (const auto &[key, member] : roles) {
        json list = json::array();
        for (const SampleFilm &f : m_films)
            if ((f.*member).contains(p.id) && f.category != QLatin1String("adult"))
                list.push_back(listItem(f));
        // Written even when the list is empty, so every role key is present.
        j[key] = list;
    }
    return j;
}

json SampleCatalogue::collectionsRoot() const
{
    json list = json::array();
    for (const Collection &c : m_collections) {
        json item{{"id", c.id}, {"title", s(c.title)}};
        // The first film's id supplies the cover; an empty collection goes without one.
        if (!c.films.isEmpty())
            item["poster"] = s(posterUrl(c.films.first()));
        list.push_back(item);
    }
    return {{"collections", list}};
}

json SampleCatalogue::collection(int id) const
{
    for (const Collection &c : m_collections) {
        if (c.id != id)
            continue;
        json list = json::array();
        for (int fid : c.films)
            if (const SampleFilm *f = film(fid))
                list.push_back(listItem(*f));
        return c.itemsKey ? json{{"items", list}} : json{{"movies", list}};
    }
    // Becomes JSON null, which tells an unknown id apart from a known collection with an empty
    // list.
    return nullptr;
}

// Joins generated comments with those added at run time, the generated ones first. An unknown film
// gives an empty array.
json SampleCatalogue::comments(int filmId) const
{
    json list = json::array();
    const SampleFilm *f = film(filmId);
    if (!f)
        return list;
    // The seed includes the film id, so each film gets its own comments and none need to be
    // stored.
    SampleRng rng(0xc0ffee00ULL + std::uint64_t(filmId));
    // Films whose id divides by four have no generated comments, which covers the empty case; the
    // others get one to five.
    const int count = filmId % 4 == 0 ? 0 : rng.range(1, 5);
    const QStringList texts = {
        QStringLiteral("Отличный фильм, смотрели всей семьёй!"), QStringLiteral("Концовка слабая, но актёры хороши."),
        QStringLiteral("Второй раз смотрю — & всё равно #1 для меня."),
        QStringLiteral("Звук в дубляже тихий, лучше оригинал + субтитры."), QStringLiteral("Ждём продолжения.")};
    for (int i = 0; i < count; ++i) {
        json c{{"date", s(QDate(2025, rng.range(1, 12), rng.range(1, 28)).toString(Qt::ISODate))}, {"text", s(rng.pick(texts))}};
        const QString who = rng.pick(kFirstNames);
        if (i % 2 == 0)
            c["autor"] = s(who);
        else
            c["author"] = s(who); // the other spelling some records use
        list.push_back(c);
    }
    if (const auto it = m_addedComments.constFind(filmId); it != m_addedComments.cend())
        for (const auto &c : *it)
            list.push_back(c);
    return list;
}

// Stores the comment under today's date and with the "autor" spelling. It lives in memory only.
void SampleCatalogue::addComment(int filmId, const QString &author, const QString &text)
{
    json &list = m_addedComments[filmId];
    // A film's first comment finds a freshly created entry that holds JSON null, so it is made an
    // array before the append.
    if (!list.is_array())
        list = json::array();
    list.push_back({{"date", s(QDate::currentDate().toString(Qt::ISODate))}, {"autor", s(author)}, {"text", s(text)}});
}

// Adds one vote and returns the new score and count, both as text.
json SampleCatalogue::rate(int filmId, int rating)
{
    const auto it = m_filmIndex.constFind(filmId);
    SampleFilm &f = m_films[*it];
    // The old mean counts once per earlier vote: 7.0 from 3 votes plus a 10 gives 31 / 4 = 7.75,
    // stored as 7.8. With no earlier votes the result is the new rating itself. The count must be
    // raised after this line, since the formula needs the old one.
    f.vyx = round1((f.vyx * f.votesVyx + rating) / double(f.votesVyx + 1));
    f.votesVyx += 1;
    return {{"new_rating", {{"rating", {{"global", s(oneDecimal(f.vyx))}}}, {"vote_num", s(QString::number(f.votesVyx))}}}};
}

// Lists the player addresses of a film: the main page, its voice tracks, trailers and, for a
// series, every episode.
json SampleCatalogue::playerUrls(const SampleFilm &f) const
{
    if (f.showcase)
        return showcasePlayerUrls(f);
    SampleRng rng(0xf00d0000ULL + std::uint64_t(f.id));
    QStringList voices;
    const int n = rng.range(1, 4);
    // Makes up to four draws and drops repeats, so a film has one to four tracks and never none.
    for (int i = 0; i < n; ++i) {
        const QString v = rng.pick(kVoices);
        if (!voices.contains(v))
            voices << v;
    }
    // Even ids use one spelling and odd ids the other. The same key is used again for each
    // episode, so the two levels agree within a film.
    const char *voicesKey = f.id % 2 == 0 ? "voices" : "voiceActing";
    json j;
    j["iframe_url"] = s(embedUrl(f));
    j[voicesKey] = json::array();
    for (const QString &v : voices)
        j[voicesKey].push_back(s(v));
    // Films whose id divides by three send an empty trailer list, not a missing key.
    json trailers = json::array();
    if (f.id % 3 != 0)
        trailers.push_back(
            {{"name", s(QStringLiteral("Трейлер"))},
             {"iframe_url", s(m_config.origin(m_config.playerPagesHost) + QStringLiteral("/embed/trailer/") + f.collapseId)}});
    j["trailers"] = trailers;
    json seasons = json::array();
    for (int season = 1; season <= f.seasons; ++season) {
        json episodes = json::array();
        for (int e = 1; e <= f.episodes; ++e) {
            // The episode address is the film's own page with season and episode added as query
            // values.
            json ep{{"episode", s(QString::number(e))},
                    {"name", s(QStringLiteral("Серия %1").arg(e))},
                    {"iframe_url", s(embedUrl(f) + QStringLiteral("?season=%1&episode=%2").arg(season).arg(e))},
                    {"release_world", s(f.premiereWorld.addDays(e * 7).toString(Qt::ISODate))}};
            if (e % 2 == 0)
                ep["release_ru"] = s(f.premiereRu.addDays(e * 7).toString(Qt::ISODate));
            if (e % 3 != 0)
                ep["iframe_poster"] = s(m_config.origin(m_config.catalogueHost)
                                        + QStringLiteral("/img/snap/%1_%2_%3.png").arg(f.id).arg(season).arg(e));
            // Later episodes are not yet voiced in every track.
            json ev = json::array();
            // Every episode but the last has all tracks; the last has only the first. With three
            // voices and five episodes, episodes 1 to 4 list three and episode 5 lists one.
            for (int k = 0; k < voices.size() && (k == 0 || e < f.episodes); ++k)
                ev.push_back(s(voices[k]));
            ep[voicesKey] = ev;
            episodes.push_back(ep);
        }
        seasons.push_back({{"season", s(QString::number(season))}, {"episodes", episodes}});
    }
    j["seasons"] = seasons;
    return j;
}

// Makes one to four entries from a seed that includes the film id. Films without torrents return
// an empty array before any draw.
json SampleCatalogue::torrents(const SampleFilm &f) const
{
    json list = json::array();
    if (!f.hasTorrents)
        return list;
    SampleRng rng(0x70770000ULL + std::uint64_t(f.id));
    const int n = rng.range(1, 4);
    for (int i = 0; i < n; ++i) {
        // Five groups of eight hex digits, padded with zeros, give the 40 digits of a SHA-1 info
        // hash. Without the padding a small number would shorten it.
        QString hash;
        for (int k = 0; k < 5; ++k)
            hash += QStringLiteral("%1").arg(rng.next() & 0xffffffffULL, 8, 16, QLatin1Char('0'));
        // Switches the first letter of every key in this entry. For film 1001 the sum divides by
        // three at i = 1, so its second entry, if there is one, has "Link" and "Name".
        const bool capital = (f.id + i) % 3 == 0;
        auto key = [&](const char *lower) {
            QByteArray k(lower);
            if (capital)
                k[0] = char(std::toupper(k[0]));
            return k.toStdString();
        };
        json t;
        // For ids that divide by seven the last entry has a name and no link. If only one entry
        // was drawn, the film has no usable link at all.
        if (i == n - 1 && f.id % 7 == 0) {
            t["name"] = s(f.title + QStringLiteral(" (без ссылки)"));
            list.push_back(t);
            continue;
        }
        // Both values go into one arg() call, which fills them in a single pass. The encoded title
        // holds sequences such as "%20", which a later arg() call would take for a place marker.
        // Every second hash is in capitals, so readers must compare hashes without regard to case.
        t[key("link")] = s(QStringLiteral("magnet:?xt=urn:btih:%1&dn=%2")
                               .arg(i % 2 ? hash.toUpper() : hash, QString::fromLatin1(QUrl::toPercentEncoding(f.titleEn))));
        t[key("name")] = s(
            QStringLiteral("%1 (%2) %3").arg(f.title).arg(f.year).arg(i == 0 ? QStringLiteral("1080p") : QStringLiteral("720p")));
        t[key("format")] = i == 0 ? "MKV" : "MP4";
        t[key("video")] = i == 0 ? "1920x1080, H.264" : "1280x720, H.264";
        if (i % 2 == 0)
            t[key("audio")] = s(QStringLiteral("Русский, Английский"));
        t[key("size")] = s(QStringLiteral("%1 ГБ").arg(oneDecimal(rng.real(0.7, 14.0))));
        t[key("parser")] = i % 2 ? "rutor" : "demo";
        list.push_back(t);
    }
    return list;
}
