// The cost of the save store's crash-safe write (every coin picked up rewrites "coins"), of a coin
// picked up in the game (the write handed to the writer thread), and of decoding a file, with heap
// allocations per iteration as a counter.
#include <benchmark/benchmark.h>

#include "save/CoinManager.h"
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

// What a coin picked up costs the frame in the game, where saves go to the writer thread: the
// record's update and the hand-over, not the disk.
void BM_PickCoinWithTheWriterThread(benchmark::State& state) {
    testing_support::TestGame game;
    game::SerializationManager::setWriteMode(game::SerializationManager::WriteMode::Background);
    game::CoinManager::LoadData();
    for (auto _ : state) game::CoinManager::AddAmount(1);
    game::SerializationManager::flush();  // after the timed loop
}
BENCHMARK(BM_PickCoinWithTheWriterThread)->Unit(benchmark::kMicrosecond);

void BM_DecodeHighScores(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = game::encodeNrbf(std::vector<std::int32_t>(5, 1200));
    const long long before = testing_support::allocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(game::decodeNrbf(bytes));
    state.counters["allocs/iter"] = benchmark::Counter(
        static_cast<double>(testing_support::allocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DecodeHighScores);

}  // namespace
