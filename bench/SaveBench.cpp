// The cost of the save store's crash-safe write (every coin picked up rewrites "coins") and of
// decoding a file, with heap allocations per iteration as a counter.
#include <benchmark/benchmark.h>

#include "save/NrbfCodec.h"
#include "save/SerializationManager.h"
#include "support/TestGame.h"

namespace {

void BM_SaveCoins(benchmark::State& state) {
    testing_support::TestGame game;
    std::int32_t coins = 0;
    const long long before = testing_support::allocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(game::SerializationManager::Save("coins", coins += 10));
    state.counters["allocs/iter"] = benchmark::Counter(
        static_cast<double>(testing_support::allocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SaveCoins)->Unit(benchmark::kMicrosecond);

void BM_DecodeHighScores(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = game::encodeNrbf(std::vector<std::int32_t>(5, 1200));
    const long long before = testing_support::allocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(game::decodeNrbf(bytes));
    state.counters["allocs/iter"] = benchmark::Counter(
        static_cast<double>(testing_support::allocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DecodeHighScores);

}  // namespace
