// Cost of RequestRules::blocks per address with a realistic rule count.
#include "core/request_rules.h"

#include <benchmark/benchmark.h>

namespace {

// Builds a synthetic rule set before timing starts, then times one lookup per iteration while
// cycling through six fixed addresses, so the result is an average over different kinds of
// address. Rules take four shapes chosen by i % 4, which gives both benchmarked sizes an equal
// share of each: 500 per shape for 2000 rules, 5 for 20.
RequestRules makeRules(int count)
{
    QStringList domains;
    for (int i = 0; i < count; ++i) {
        switch (i % 4) {
        case 0:
            domains << QStringLiteral("*.ads%1.example").arg(i);
            break;
        case 1:
            domains << QStringLiteral("tracker%1.example/pixel").arg(i);
            break;
        case 2:
            domains << QStringLiteral("https://cdn%1.example/ads/").arg(i);
            break;
        default:
            domains << QStringLiteral("banner%1.example.org").arg(i);
            break;
        }
    }
    return RequestRules(domains, {QStringLiteral("https://exact.example/a.js")});
}

// The numbers in the hosts pair with makeRules(2000): 1996 % 4 = 0, 1001 % 4 = 1, 1002 % 4 = 2.
// With 20 rules the indexes end at 19, so these three have no counterpart.
const QStringList kAddresses{
    QStringLiteral("https://player.example.com/embed/movie/123?host=x&autoplay=1"),
    QStringLiteral("https://static.cdn.video.example.net/hls/seg-00042.ts"),
    QStringLiteral("https://x.y.ads1996.example/banner.js"),
    QStringLiteral("https://tracker1001.example/pixel?id=7"),
    QStringLiteral("https://cdn1002.example/video/1.mp4"),
    QStringLiteral("https://exact.example/a.js#x"),
};

void BM_Blocks(benchmark::State &state)
{
    const RequestRules rules = makeRules(int(state.range(0)));
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rules.blocks(kAddresses[i]));
        i = (i + 1) % kAddresses.size();
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_Blocks)->Arg(2000)->Arg(20);
BENCHMARK_MAIN();
