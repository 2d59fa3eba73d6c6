// The cost of the save store's crash-safe write (every coin picked up rewrites "coins"), of a coin
// picked up in the game (the write handed to the writer thread), and of decoding a file, with heap
// allocations per iteration as a counter.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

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

/// The value below which `share` of `values` lie (0.5: the median).
double quantile(std::vector<double> values, double share) {
    if (values.empty()) return 0.0;
    const auto at =
        values.begin() + static_cast<std::ptrdiff_t>(share * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

// Coins as a level gives them: one pickup a frame, the main thread idle in between (as it is while
// it waits for the display), the writer left to finish each write. Only the pickup is timed; the
// counters give the median pickup, and the median and 95th percentile of the time from a pickup
// to its bytes on disk.
void BM_PickCoinOncePerFrame(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    testing_support::TestGame game;
    std::mutex writesMutex;
    std::vector<Clock::time_point> writes;
    game::SerializationManager::setAfterWrite([&] {
        std::lock_guard lock(writesMutex);
        writes.push_back(Clock::now());
    });
    game::SerializationManager::setWriteMode(game::SerializationManager::WriteMode::Background);
    game::CoinManager::LoadData();
    std::vector<Clock::time_point> pickups;
    std::vector<double> pickupMicros;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::microseconds(16'667));
        const auto start = Clock::now();
        game::CoinManager::AddAmount(1);
        const auto end = Clock::now();
        pickups.push_back(start);
        const double seconds = std::chrono::duration<double>(end - start).count();
        pickupMicros.push_back(seconds * 1e6);
        state.SetIterationTime(seconds);
    }
    game::SerializationManager::setWriteMode(game::SerializationManager::WriteMode::Immediate);
    game::SerializationManager::setAfterWrite(nullptr);
    std::vector<double> toDiskMillis;
    for (const auto& pickup : pickups) {
        const auto written = std::lower_bound(writes.begin(), writes.end(), pickup);
        if (written != writes.end())
            toDiskMillis.push_back(std::chrono::duration<double, std::milli>(*written - pickup).count());
    }
    state.counters["median_us"] = quantile(pickupMicros, 0.5);
    state.counters["to_disk_ms"] = quantile(toDiskMillis, 0.5);
    state.counters["to_disk_p95_ms"] = quantile(toDiskMillis, 0.95);
}
BENCHMARK(BM_PickCoinOncePerFrame)->UseManualTime()->Iterations(240)->Unit(benchmark::kMicrosecond);

void BM_DecodeHighScores(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = game::encodeNrbf(std::vector<std::int32_t>(5, 1200));
    const long long before = testing_support::allocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(game::decodeNrbf(bytes));
    state.counters["allocs/iter"] = benchmark::Counter(
        static_cast<double>(testing_support::allocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DecodeHighScores);

}  // namespace
