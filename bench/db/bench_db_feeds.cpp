// Per-tick cost of the database change feeds with 5,000 watched films and
// 20,000 watched episodes: the query itself (what a tick would cost on the
// UI thread) and what the UI thread pays when the query runs on the reader
// thread (posting the job and taking over the finished list).
#include "data/db/app_database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int kFilms = 5000;
constexpr int kPartsPerFilm = 4;  // 20,000 watched episodes

MovieDto sampleFilm(int i)
{
    MovieDto m;
    m.id = QString::number(100000 + i);
    m.title = QStringLiteral("Фильм номер %1").arg(i);
    m.titleEnglish = QStringLiteral("Film number %1").arg(i);
    m.year = QStringLiteral("2021");
    m.genres = QStringLiteral("драма, комедия, приключения");
    m.country = QStringLiteral("Россия");
    m.poster = QStringLiteral("https://127.0.0.1/posters/%1.jpg").arg(i);
    m.rating = QStringLiteral("7.4");
    m.collapseId = QString::number(500000 + i);
    m.description = QString(QStringLiteral("Описание фильма. ")).repeated(20);
    for (int a = 0; a < 8; ++a)
        m.actors.append(CastBaseDto{a, QStringLiteral("Актёр %1").arg(a), QStringLiteral("https://127.0.0.1/p.jpg")});
    m.directors = {CastBaseDto{1, QStringLiteral("Режиссёр"), QString()}};
    for (int s = 0; s < 3; ++s)
        m.sequels.append(SequelDto{s, QStringLiteral("Сиквел"), QStringLiteral("драма"), QStringLiteral("7"), QString()});
    MoviePlayerUrls urls;
    urls.iframeUrl = QStringLiteral("https://127.0.0.3/embed/%1").arg(i);
    urls.voices = {QStringLiteral("Оригинал"), QStringLiteral("Дубляж")};
    m.playerUrls = urls;
    m.watchedTimestamp = 1700000000000 + i;
    return m;
}

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    QString connection = QStringLiteral("bench-reader");

    Fixture()
    {
        db = AppDatabase::openFile(dir.filePath(QStringLiteral("storage105_6")));
        for (int i = 0; i < kFilms; ++i)
            db->upsertMovie(sampleFilm(i));
        for (int i = 0; i < kFilms; ++i)
            for (int e = 1; e <= kPartsPerFilm; ++e)
                db->markAsWatched(QString::number(100000 + i), std::pair{QStringLiteral("1"), QString::number(e)});
        QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        reader.setDatabaseName(db->filePath());
        reader.open();
    }
    QSqlDatabase reader() { return QSqlDatabase::database(connection); }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_watchWatched_query(benchmark::State &state)
{
    QSqlDatabase db = fixture().reader();
    for (auto _ : state) {
        const QList<MovieDto> films = AppDatabase::queryWatched(db);
        benchmark::DoNotOptimize(films.size());
        if (films.size() != kFilms)
            state.SkipWithError("wrong film count");
    }
}
BENCHMARK(BM_watchWatched_query)->Unit(benchmark::kMillisecond);

void BM_watchWatchedParts_query(benchmark::State &state)
{
    QSqlDatabase db = fixture().reader();
    for (auto _ : state) {
        const QList<WatchedPart> parts = AppDatabase::queryWatchedParts(db, QStringLiteral("102500"));
        benchmark::DoNotOptimize(parts.size());
    }
}
BENCHMARK(BM_watchWatchedParts_query)->Unit(benchmark::kMicrosecond);

void BM_watchRecentHistory_query(benchmark::State &state)
{
    QSqlDatabase db = fixture().reader();
    for (auto _ : state)
        benchmark::DoNotOptimize(AppDatabase::queryRecentHistory(db).size());
}
BENCHMARK(BM_watchRecentHistory_query)->Unit(benchmark::kMicrosecond);

// The UI thread while watchWatched ticks: a 1 ms heartbeat records the
// longest gap between its runs over three ticks (a frame is ~16 ms).
void BM_watchWatched_uiGapWhileTicking(benchmark::State &state)
{
    for (auto _ : state) {
        auto feed = fixture().db->watchWatched();
        int emissions = 0;
        QObject::connect(feed.get(), &DbFeed::updated, [&emissions] { ++emissions; });
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        qint64 maxGap = 0;
        QTimer heartbeat;
        heartbeat.setInterval(1);
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            maxGap = std::max(maxGap, now - last);
            last = now;
        });
        heartbeat.start();
        feed->start();
        QEventLoop loop;
        QTimer::singleShot(4500, &loop, &QEventLoop::quit);
        loop.exec();
        state.counters["max_ui_gap_ms"] = double(maxGap) / 1e6;
        state.counters["emissions"] = emissions;
    }
}
BENCHMARK(BM_watchWatched_uiGapWhileTicking)->Iterations(1)->Unit(benchmark::kMillisecond);

// The QML view of the list (DbFeed::items), built once per emission when read.
void BM_watchWatched_itemsForQml(benchmark::State &state)
{
    QSqlDatabase db = fixture().reader();
    const QList<MovieDto> films = AppDatabase::queryWatched(db);
    for (auto _ : state) {
        QVariantList out;
        for (const MovieDto &m : films)
            out.append(AppDatabase::movieVariant(m));
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(BM_watchWatched_itemsForQml)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
