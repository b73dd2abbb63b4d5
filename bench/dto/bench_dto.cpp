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

// Kept out of line so a profiler can count exactly one page's work.
[[gnu::noinline]] MoviesPage decodePage(const QByteArray &bytes)
{
    const auto doc = JsonDocument::parse(bytes);
    return MoviesPage::fromJson(doc->root());
}

[[gnu::noinline]] MoviesPage decodePageViaTree(const QByteArray &bytes)
{
    const auto json = parseJson(bytes);
    return MoviesPage::fromJson(*json);
}

// Bytes to records through the compact document: the way to decode a page.
void BM_DecodeCataloguePage(benchmark::State &state)
{
    const QByteArray bytes = pageBytes();
    for (auto _ : state) {
        MoviesPage page = decodePage(bytes);
        benchmark::DoNotOptimize(page);
    }
    state.SetItemsProcessed(state.iterations() * kFilmsPerPage);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DecodeCataloguePage)->Unit(benchmark::kMillisecond);

// Bytes to records through parseJson's tree, as callers holding a Json do.
void BM_DecodeCataloguePageViaTree(benchmark::State &state)
{
    const QByteArray bytes = pageBytes();
    for (auto _ : state) {
        MoviesPage page = decodePageViaTree(bytes);
        benchmark::DoNotOptimize(page);
    }
    state.SetItemsProcessed(state.iterations() * kFilmsPerPage);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DecodeCataloguePageViaTree)->Unit(benchmark::kMillisecond);

// Parsing alone: the compact document against the tree.
void BM_ParseDocument(benchmark::State &state)
{
    const QByteArray bytes = pageBytes();
    for (auto _ : state) {
        auto doc = JsonDocument::parse(bytes);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ParseDocument)->Unit(benchmark::kMillisecond);

void BM_ParseTree(benchmark::State &state)
{
    const QByteArray bytes = pageBytes();
    for (auto _ : state) {
        auto json = parseJson(bytes);
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ParseTree)->Unit(benchmark::kMillisecond);

// Records only, JSON already parsed: where the time goes.
void BM_RecordsFromDocument(benchmark::State &state)
{
    const QByteArray bytes = pageBytes();
    const auto doc = JsonDocument::parse(bytes);
    for (auto _ : state) {
        MoviesPage page = MoviesPage::fromJson(doc->root());
        benchmark::DoNotOptimize(page);
    }
    state.SetItemsProcessed(state.iterations() * kFilmsPerPage);
}
BENCHMARK(BM_RecordsFromDocument)->Unit(benchmark::kMillisecond);

void BM_RecordsFromTree(benchmark::State &state)
{
    const Json json = *parseJson(pageBytes());
    for (auto _ : state) {
        MoviesPage page = MoviesPage::fromJson(json);
        benchmark::DoNotOptimize(page);
    }
    state.SetItemsProcessed(state.iterations() * kFilmsPerPage);
}
BENCHMARK(BM_RecordsFromTree)->Unit(benchmark::kMillisecond);

void BM_EncodePageToJson(benchmark::State &state)
{
    const MoviesPage page = decodePage(pageBytes());
    for (auto _ : state) {
        QByteArray out = jsonBytes(page.toJson());
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * kFilmsPerPage);
}
BENCHMARK(BM_EncodePageToJson)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
