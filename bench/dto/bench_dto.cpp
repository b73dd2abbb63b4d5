// Decoding speed of catalogue pages: 100 full film records per page, from
// the bytes of the answer to the records.
#include "data/dto/movies_page.h"

#include <QFile>
#include <benchmark/benchmark.h>

namespace {

constexpr int kFilmsPerPage = 100;

Json fullFilm()
{
    QFile f(QStringLiteral(VYX_DTO_FIXTURES "/movie_full.json"));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("bench_dto: missing fixture movie_full.json");
    return *parseJson(f.readAll());
}

QByteArray pageBytes()
{
    const Json film = fullFilm();
    Json page = Json::object();
    page["next_page"] = "https://127.0.0.1/api-vyx/list/2";
    Json items = Json::array();
    for (int i = 0; i < kFilmsPerPage; ++i) {
        Json f = film;
        f["id"] = 10000 + i;
        items.push_back(std::move(f));
    }
    page["items"] = std::move(items);
    return jsonBytes(page);
}

void BM_DecodeCataloguePage(benchmark::State &state)
{
    const QByteArray bytes = pageBytes();
    for (auto _ : state) {
        const auto json = parseJson(bytes);
        MoviesPage page = MoviesPage::fromJson(*json);
        benchmark::DoNotOptimize(page);
    }
    state.SetItemsProcessed(state.iterations() * kFilmsPerPage);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DecodeCataloguePage)->Unit(benchmark::kMillisecond);

// Records only, JSON already parsed: where the time goes.
void BM_RecordsFromParsedJson(benchmark::State &state)
{
    const Json json = *parseJson(pageBytes());
    for (auto _ : state) {
        MoviesPage page = MoviesPage::fromJson(json);
        benchmark::DoNotOptimize(page);
    }
    state.SetItemsProcessed(state.iterations() * kFilmsPerPage);
}
BENCHMARK(BM_RecordsFromParsedJson)->Unit(benchmark::kMillisecond);

void BM_EncodePageToJson(benchmark::State &state)
{
    const MoviesPage page = MoviesPage::fromJson(*parseJson(pageBytes()));
    for (auto _ : state) {
        QByteArray out = jsonBytes(page.toJson());
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * kFilmsPerPage);
}
BENCHMARK(BM_EncodePageToJson)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
