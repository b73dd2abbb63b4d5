/*
 * Measures three data-layer calls by themselves: building a programme guide from JSON, composing a
 * catalogue filter query and parsing a server reply. Each benchmark prepares its input once before
 * the timed loop, so setup stays out of the figure. DoNotOptimize keeps the compiler from dropping
 * work whose result is never used.
 */
#include "data/api/main_api.h"
#include "data/api/network_manager.h"
#include "data/api/tv_epg.h"

#include <benchmark/benchmark.h>

namespace {

// A secondary guide answer of n ten-minute programmes around now, unsorted.
Json guideAnswer(int n, const QDateTime &now)
{
    Json programs = Json::array();
    // Half of the span lies before now: n programmes of 600 s cover n * 600 s, so 100 of them
    // start 30,000 s early.
    const QDateTime first = now.addSecs(-qint64(n) * 300);
    for (int i = 0; i < n; ++i) {
        // 7919 is prime, so k takes each value below n once unless n is a multiple of it; for n =
        // 100 the order begins 0, 19, 38.
        const int k = (i * 7919) % n; // spread the order
        const QDateTime start = first.addSecs(qint64(k) * 600);
        programs.push_back({{"start", start.toUTC().toString(Qt::ISODate).toStdString()},
                            {"stop", start.addSecs(600).toUTC().toString(Qt::ISODate).toStdString()},
                            {"title", "Programme " + std::to_string(k)}});
    }
    return Json{{"programs", programs}};
}

void BM_buildFromZelmora(benchmark::State &state)
{
    // A fixed instant gives every run the same input.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1773144000);
    const Json answer = guideAnswer(int(state.range(0)), now);
    for (auto _ : state) {
        auto guide = TvEpg::buildFromZelmora(answer, true, now);
        benchmark::DoNotOptimize(guide);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_buildFromZelmora)->Arg(100)->Arg(1000)->Arg(5000);

void BM_contentQuery(benchmark::State &state)
{
    ContentFilters f;
    f.search = QStringLiteral("Тест & поиск+");
    f.year = QStringLiteral("1990");
    f.toYear = QStringLiteral("2020");
    f.excludeYear = 1980;
    f.country = QStringLiteral("США,Франция,Италия");
    f.genre = QStringLiteral("драма,комедия");
    f.excludeRating = QStringLiteral("6.5");
    f.excludeQuality = QStringLiteral("TS");
    f.originalAudio = true;
    f.age = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(MainApi::_contentQuery(f));
}
BENCHMARK(BM_contentQuery);

void BM_parseSuccess(benchmark::State &state)
{
    const QString body = QStringLiteral("{\"success\": false, \"status_message\": \"Устройство уже добавлено\"}");
    for (auto _ : state)
        benchmark::DoNotOptimize(NetworkManager::_parseSuccess(body));
}
BENCHMARK(BM_parseSuccess);

} // namespace

BENCHMARK_MAIN();
