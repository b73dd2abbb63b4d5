// The watch-link trees the film page shows, built from small records.
#include "ui/screens/details/film_page.h"
#include "ui/screens/details/movie_urls_builder.h"

#include <QTest>

namespace {

using Item = MovieUrlItem;
using Pairs = QList<MovieUrlsBuilder::SeasonAndEpisode>;

// Builds an episode with a player address by default. Passing an empty QString makes one without
// an address, which gets no voice rows.
PlayerEpisode playerEpisode(const QString &number, const QStringList &voices,
                            const std::optional<QString> &url = QStringLiteral("https://p.test/e"))
{
    PlayerEpisode e;
    e.episode = number;
    e.iframeUrl = url;
    e.voices = voices;
    return e;
}

// Wraps seasons in player data whose film-level address is filled in, because the builder returns
// no rows for a film with an empty address and no seasons.
MoviePlayerUrls seasonsOf(const QList<PlayerSeason> &seasons)
{
    MoviePlayerUrls p;
    p.iframeUrl = QStringLiteral("https://p.test/film");
    p.seasons = seasons;
    return p;
}

// Reduces rows to their visible labels, so one comparison covers their number, order and text.
QStringList labels(const QList<Item> &items)
{
    QStringList out;
    for (const Item &i : items)
        out << i.label();
    return out;
}

// Each entry belongs to film 7, season 1, episode 2, and its id is made from those parts and the
// voice. A case must build its tree with the same numbers or the lookup finds nothing. 25 of 100
// bytes gives the 25 percent checked later.
DownloadEntry entry(const QString &voice, DownloadStatus status, const QString &path = {})
{
    DownloadEntry e;
    e.movieId = QStringLiteral("7");
    e.voice = voice;
    e.season = QStringLiteral("1");
    e.episode = QStringLiteral("2");
    e.id = DownloadEntry::makeId(e.movieId, voice, e.season, e.episode);
    e.status = status;
    e.savePath = path;
    e.bytesReceived = 25;
    e.totalBytes = 100;
    return e;
}

} // namespace

// The builder and FilmPage are called as plain static functions: records go in, and the returned
// rows are compared. There is no service, database or page, so the cases share no state and can
// run in any order.
class TestMovieUrlsBuilder : public QObject {
    Q_OBJECT
private slots:
    // Season and episode ids are equal when both are numbers of the same value, or when their
    // trimmed texts match exactly. So "05" equals "5", but "S1" equals neither "1" nor "s1".
    void samePartId_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::addRow("leading zero") << "05"
                                      << "5" << true;
        QTest::addRow("spaces") << " 1 "
                                << "1" << true;
        QTest::addRow("different numbers") << "1"
                                           << "2" << false;
        QTest::addRow("text against number") << "S1"
                                             << "1" << false;
        QTest::addRow("same text") << "S1"
                                   << " S1" << true;
        QTest::addRow("text case counts") << "s1"
                                          << "S1" << false;
        QTest::addRow("both empty") << ""
                                    << " " << true;
    }
    void samePartId()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(MovieUrlsBuilder::_samePartId(a, b), same);
        // Checked both ways round, because callers may pass the player's id and the stored id in
        // either order.
        QCOMPARE(MovieUrlsBuilder::_samePartId(b, a), same);
    }

    // The row "Выбрать в процессе", which carries no voice, comes first unless there is exactly
    // one voice. Two voices give three rows, one gives one, and none still gives that single row.
    void voiceRows_data()
    {
        QTest::addColumn<QStringList>("voices");
        QTest::addColumn<QStringList>("rows");
        QTest::addRow("two voices") << QStringList{"Дубляж", "Оригинал"}
                                    << QStringList{"Выбрать в процессе", "Дубляж", "Оригинал"};
        QTest::addRow("one voice") << QStringList{"Дубляж"} << QStringList{"Дубляж"};
        QTest::addRow("no voice") << QStringList{} << QStringList{"Выбрать в процессе"};
    }
    void voiceRows()
    {
        QFETCH(QStringList, voices);
        QFETCH(QStringList, rows);
        MoviePlayerUrls film;
        film.iframeUrl = QStringLiteral("https://p.test/film");
        film.voices = voices;
        // With no download lookup, no descriptive seasons and no watched pairs, the rows depend on
        // the player data alone.
        const QList<Item> filmRows = MovieUrlsBuilder::createMovieUrlItems({}, QStringLiteral("7"), film, {}, {});
        QCOMPARE(labels(filmRows), rows);
        for (const Item &i : filmRows) {
            QCOMPARE(i.type, Item::Type::voice);
            QCOMPARE(i.url, QStringLiteral("https://p.test/film"));
            QVERIFY(!i.season);
            // A row without a voice cannot be downloaded, since there is no particular voice to
            // fetch. Each named voice can.
            QCOMPARE(i.downloadState, i.voice ? DownloadVoiceState::available : DownloadVoiceState::unavailable);
        }
        // The same rule under an episode, which passes its season and episode on.
        const QList<Item> series = MovieUrlsBuilder::createMovieUrlItems(
            {}, QStringLiteral("7"), seasonsOf({{QStringLiteral("2"), {playerEpisode(QStringLiteral("3"), voices)}}}), {}, {});
        const Item episode = series.at(0).items.at(0);
        QCOMPARE(labels(episode.items), rows);
        // last() is valid for every data row, because even an episode without voices has one row.
        QCOMPARE(episode.items.last().season, std::optional<QString>(QStringLiteral("2")));
        QCOMPARE(episode.items.last().episode, std::optional<QString>(QStringLiteral("3")));
    }

    void emptyPlayerData()
    {
        QVERIFY(MovieUrlsBuilder::createMovieUrlItems({}, QStringLiteral("7"), std::nullopt, {}, {}).isEmpty());
        MoviePlayerUrls nothing;
        // An empty address counts as none: the film gets no rows although a voice is listed.
        nothing.iframeUrl = QString();
        nothing.voices = {QStringLiteral("Дубляж")};
        QVERIFY(MovieUrlsBuilder::createMovieUrlItems({}, QStringLiteral("7"), nothing, {}, {}).isEmpty());
        // Without player data, trailers or torrents there are still five tabs, with the first and
        // last enabled. The tab indexes therefore stay the same for every film.
        const auto tabs = FilmPage::tabs(false, false, false);
        QCOMPARE(tabs.size(), 5);
        QVERIFY(tabs[0].enabled && !tabs[1].enabled && !tabs[2].enabled && !tabs[3].enabled && tabs[4].enabled);
    }

    void episodesTakeTheDescriptiveData()
    {
        // Both sources describe episode 1. The descriptive record wins for the picture, name and
        // date: "Пилот" over "Player name", and 2019-12-31 over 2020-01-02.
        PlayerEpisode described = playerEpisode(QStringLiteral("1"), {QStringLiteral("Дубляж")});
        described.iframePoster = QStringLiteral("https://i.test/poster1");
        described.name = QStringLiteral("Player name");
        described.releaseRu = QStringLiteral("2020-01-02");
        // Episode 2 has a descriptive record with empty fields. The fallback works field by field,
        // so its picture, name and date come from the player data.
        PlayerEpisode bare = playerEpisode(QStringLiteral("2"), {}, QString()); // no player address
        bare.iframePoster = QStringLiteral("https://i.test/poster2");
        bare.name = QStringLiteral("Вторая");
        bare.releaseWorld = QStringLiteral("2020-01-09");
        // Episode 3 has no descriptive record. Its empty releaseRu is passed over in favour of
        // releaseWorld, and without a name the label ends after the number.
        PlayerEpisode unknown = playerEpisode(QStringLiteral("3"), {});
        unknown.releaseRu = QString();
        unknown.releaseWorld = QStringLiteral("2020-01-16");

        MovieSeason other;
        // Seasons are matched here by exact text, unlike watched marks, where "05" and "5" are
        // equal. This record comes first in the list, so a looser match would put "Wrong" into
        // episode 2.
        other.season = QStringLiteral("01"); // not the same season text: not used
        other.series = {MovieEpisode{QStringLiteral("2"), QStringLiteral("https://i.test/wrong"), QStringLiteral("Wrong"),
                                     QStringLiteral("Wrong"), QStringLiteral("1999")}};
        MovieSeason season;
        season.season = QStringLiteral("1");
        season.series = {MovieEpisode{QStringLiteral("1"), QStringLiteral("https://i.test/snap1"), QStringLiteral("Пилот"),
                                      QStringLiteral("Всё начинается."), QStringLiteral("2019-12-31")},
                         MovieEpisode{QStringLiteral("2"), std::nullopt, std::nullopt, std::nullopt, std::nullopt}};

        const QList<Item> seasons = MovieUrlsBuilder::createMovieUrlItems(
            {}, QStringLiteral("7"), seasonsOf({{QStringLiteral("1"), {described, bare, unknown}}}), {other, season}, {});
        QCOMPARE(labels(seasons), QStringList{"Сезон №1"});
        const QList<Item> &episodes = seasons[0].items;
        QCOMPARE(labels(episodes), (QStringList{"Эпизод №1: Пилот", "Эпизод №2: Вторая", "Эпизод №3"}));
        QCOMPARE(episodes[0].thumbnail, std::optional<QString>("https://i.test/snap1"));
        QCOMPARE(episodes[0].description, std::optional<QString>("Всё начинается."));
        QCOMPARE(episodes[0].date, std::optional<QString>("2019-12-31"));
        QCOMPARE(episodes[1].thumbnail, std::optional<QString>("https://i.test/poster2"));
        QVERIFY(!episodes[1].description); // only the descriptive text counts
        QCOMPARE(episodes[1].date, std::optional<QString>("2020-01-09"));
        // The missing address is what empties the list. Missing voices alone would still leave the
        // row without a voice.
        QVERIFY(episodes[1].items.isEmpty()); // opens to "Временно недоступно"
        QVERIFY(!episodes[2].thumbnail);
        QCOMPARE(episodes[2].date, std::optional<QString>("2020-01-16"));
    }

    // An episode is marked only when season and episode both match, each by the rule checked in
    // samePartId(). The last two rows change one part at a time, and neither may be marked.
    void watchedMarks_data()
    {
        QTest::addColumn<QString>("playerSeason");
        QTest::addColumn<QString>("playerEpisode");
        QTest::addColumn<QString>("watchedSeason");
        QTest::addColumn<QString>("watchedEpisode");
        QTest::addColumn<bool>("watched");
        QTest::addRow("05 against 5") << "1"
                                      << "5"
                                      << "1"
                                      << "05" << true;
        QTest::addRow("S1 against 1") << "S1"
                                      << "5"
                                      << "1"
                                      << "5" << false;
        QTest::addRow("S1 against S1") << "S1"
                                       << "5"
                                       << "S1"
                                       << "5" << true;
        QTest::addRow("other episode") << "1"
                                       << "5"
                                       << "1"
                                       << "6" << false;
        QTest::addRow("other season") << "2"
                                      << "5"
                                      << "1"
                                      << "5" << false;
    }
    void watchedMarks()
    {
        QFETCH(QString, playerSeason);
        // This local variable hides the helper function of the same name, which is why the call
        // below is written ::playerEpisode.
        QFETCH(QString, playerEpisode);
        QFETCH(QString, watchedSeason);
        QFETCH(QString, watchedEpisode);
        QFETCH(bool, watched);
        // The unrelated pair 9/9 comes first, so the builder has to search the whole list and not
        // just its first entry.
        const QList<Item> seasons = MovieUrlsBuilder::createMovieUrlItems(
            {}, QStringLiteral("7"), seasonsOf({{playerSeason, {::playerEpisode(playerEpisode, {})}}}), {},
            Pairs{{QStringLiteral("9"), QStringLiteral("9")}, {watchedSeason, watchedEpisode}});
        QCOMPARE(seasons[0].items[0].watched, watched);
    }

    void voicesCarryTheirDownloads()
    {
        // A, B and C cover a running, a finished and a failed download. D is left out, to show a
        // voice that was never downloaded.
        const QList<DownloadEntry> registry = {
            entry(QStringLiteral("A"), DownloadStatus::downloading, QStringLiteral("/films/a.mp4")),
            entry(QStringLiteral("B"), DownloadStatus::completed, QStringLiteral("/films/b.mp4")),
            entry(QStringLiteral("C"), DownloadStatus::failed, QStringLiteral("/films/c.mp4")),
        };
        const QList<Item> seasons = MovieUrlsBuilder::createMovieUrlItems(
            MovieUrlsBuilder::lookupIn(registry), QStringLiteral("7"),
            seasonsOf({{QStringLiteral("1"), {playerEpisode(QStringLiteral("2"), {"A", "B", "C", "D"})}}}), {}, {});
        const QList<Item> &voices = seasons[0].items[0].items;
        // Four voices and the leading row without a voice make five, so A is at index 1 and D at
        // index 4.
        QCOMPARE(voices.size(), 5);
        QCOMPARE(voices[0].downloadState, DownloadVoiceState::unavailable);
        QCOMPARE(voices[1].downloadState, DownloadVoiceState::inProgress);
        QCOMPARE(voices[1].downloadPercent, std::optional<int>(25));
        QCOMPARE(voices[1].downloadId, std::optional<QString>(registry[0].id));
        QCOMPARE(voices[2].downloadState, DownloadVoiceState::downloaded);
        // The saved path is split for display: "/films/b.mp4" gives the folder "/films" and the
        // file name "b.mp4".
        QCOMPARE(voices[2].downloadFolder, std::optional<QString>("/films"));
        QCOMPARE(voices[2].downloadFileName, std::optional<QString>("b.mp4"));
        QCOMPARE(voices[3].downloadState, DownloadVoiceState::available); // failed: may start again
        // A failed download keeps its id on the row, which tells it from D, equally available but
        // with no entry behind it.
        QCOMPARE(voices[3].downloadId, std::optional<QString>(registry[2].id));
        QCOMPARE(voices[4].downloadState, DownloadVoiceState::available);
        QVERIFY(!voices[4].downloadId);
    }

    void trailers()
    {
        // The third trailer has no address and is left out, so four records give three rows. An
        // empty title counts as missing, and an empty season adds no "(Сезон …)" to the label.
        const QList<PlayerTrailer> trailers = {
            {QStringLiteral("Тизер"), QStringLiteral("https://p.test/t1"), std::nullopt},
            {std::nullopt, QStringLiteral("https://p.test/t2"), QStringLiteral("2")},
            {QStringLiteral("Без адреса"), std::nullopt, std::nullopt},
            {QString(), QStringLiteral("https://p.test/t4"), QString()},
        };
        const QList<Item> rows = MovieUrlsBuilder::createMovieUrlTrailersItems(trailers);
        QCOMPARE(labels(rows), (QStringList{"Тизер", "Безымянный трейлер. (Сезон 2)", "Безымянный трейлер"}));
        QCOMPARE(rows[1].url, QStringLiteral("https://p.test/t2"));
        QVERIFY(MovieUrlsBuilder::createMovieUrlTrailersItems({}).isEmpty());
    }

    void torrents()
    {
        TorrentUrl full;
        full.link = QStringLiteral("magnet:?xt=urn:btih:abc");
        full.name = QStringLiteral("Фильм 1080p");
        full.format = QStringLiteral("MKV");
        full.video = QStringLiteral("1920x1080");
        full.size = QStringLiteral("4 ГБ");
        TorrentUrl bare;
        const QList<Item> rows = MovieUrlsBuilder::createTorrentUrlItems({full, bare});
        // Unlike a trailer, a torrent without a link keeps its row, under a placeholder name. Its
        // missing format, video and size add no lines.
        QCOMPARE(labels(rows), (QStringList{"Фильм 1080p", "Без имени"}));
        QCOMPARE(rows[0].lines(), (QStringList{"MKV", "1920x1080", "4 ГБ"}));
        QCOMPARE(rows[0].url, full.link);
        QVERIFY(rows[1].lines().isEmpty());
    }

    void crewListsEachPersonOnce()
    {
        MovieDto m;
        const CastBaseDto ann{1, QStringLiteral("Анна"), {}};
        const CastBaseDto ivan{2, QStringLiteral("Иван"), {}};
        const CastBaseDto olga{3, QStringLiteral("Ольга"), {}};
        m.producer = {olga};
        m.directors = {ann, ivan};
        m.scenario = {ann};
        m.composer = {olga};
        const auto crew = FilmPage::crew(m);
        // Five entries name three people. Someone with several roles is shown once, under the role
        // that comes first in the page's order: Ольга as composer rather than producer, Анна as
        // scenario writer rather than director. Иван, who only directs, comes third.
        QCOMPARE(crew.size(), 3);
        QCOMPARE(crew[0].person.name, QStringLiteral("Ольга"));
        QCOMPARE(crew[0].role, QStringLiteral("Композитор"));
        QCOMPARE(crew[1].person.name, QStringLiteral("Анна"));
        QCOMPARE(crew[1].role, QStringLiteral("Сценарист"));
        QCOMPARE(crew[2].role, QStringLiteral("Режиссёр"));
    }

    void synopsisFigures()
    {
        MovieDto m;
        m.year = QStringLiteral("2001");
        m.genres = QStringLiteral("драма");
        m.finished = true;
        m.adver = true;
        m.age = QStringLiteral("16+");
        m.ratingImdb = QStringLiteral("7.1");
        m.votesImdb = QStringLiteral("1200");
        m.ratingTmdb = QString(); // empty counts as absent
        // The text "false" means there is no next episode and must not appear as a date. The end
        // of this case sets a real date and expects one more line.
        m.nextEpisode = QStringLiteral("false");
        m.premiereRussia = QStringLiteral("2001-05-01");
        QCOMPARE(FilmPage::facts(m), (QStringList{"2001", "драма"}));
        QCOMPARE(FilmPage::tags(m), (QStringList{"Завершен", "Встроенная реклама", "16+"}));
        QCOMPARE(FilmPage::lines(m), QStringList{"Премьера в РФ: 2001-05-01"});
        const auto ratings = FilmPage::ratings(m);
        // The VYX rating is listed even without a value, shown as a dash and without votes. The
        // IMDb rating follows, while the empty TMDB one is dropped.
        QCOMPARE(ratings.size(), 2);
        QCOMPARE(ratings[0].label, QStringLiteral("VYX"));
        QCOMPARE(ratings[0].value, QStringLiteral("—"));
        QVERIFY(!ratings[0].votes);
        QCOMPARE(ratings[1].label, QStringLiteral("IMDb"));
        QCOMPARE(ratings[1].votes, std::optional<QString>("1200"));
        // The icon is chosen by the rating's label. Both names of Kinopoisk lead to one icon, the
        // spellings "Tmdb" and "IMDB" are recognised, and an unknown label gets the VYX icon.
        QCOMPARE(FilmPage::ratingIcon(QStringLiteral("КП")), QStringLiteral("assets/icons/ic_kinopoisk.svg"));
        QCOMPARE(FilmPage::ratingIcon(QStringLiteral("Kinopoisk")), QStringLiteral("assets/icons/ic_kinopoisk.svg"));
        QCOMPARE(FilmPage::ratingIcon(QStringLiteral("Tmdb")), QStringLiteral("assets/icons/ic_tmdb.svg"));
        QCOMPARE(FilmPage::ratingIcon(QStringLiteral("IMDB")), QStringLiteral("assets/icons/ic_imdb.svg"));
        QCOMPARE(FilmPage::ratingIcon(QStringLiteral("Другой")), QStringLiteral("assets/icons/ic_vyx.svg"));
        m.nextEpisode = QStringLiteral("2027-01-05");
        QCOMPARE(FilmPage::lines(m).last(), QStringLiteral("Следующий эпизод: 2027-01-05"));
    }
};

// These functions need no window, so the cases run under QCoreApplication.
QTEST_GUILESS_MAIN(TestMovieUrlsBuilder)
#include "test_movie_urls_builder.moc"
