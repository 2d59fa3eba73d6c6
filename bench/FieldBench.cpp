// The engine's side of the field benchmark (support/FieldScenario.h): the same field as scene
// objects with colliders, the enemies' probes and detection circles asked through the engine's
// queries, the shots moved by their transforms (support/EngineField.h). Named
// "Field/<case>/engine" (the machine's default number of query threads), "engine_5_threads" and
// "engine_1_thread" (the path of a build without threads), beside the plain Box2D programs'
// "Field/<case>/raw" and "raw_fan"; the run ends with a table of the ratios. Reports heap
// allocations per step ("allocs"), which stay at 0. "Field/1000_enemies_spread/..." plays 1000
// ships as thinly as 100_enemies, on the engine alone.
#include <benchmark/benchmark.h>

#include <string>

#include "support/EngineField.h"
#include "support/TestGame.h"

using testing_support::allocationCount;
using testing_support::TestGame;

namespace {

void engineField(benchmark::State& state, const field::Case& c, int threads) {
    TestGame game;
    testing_support::buildEngineField(game, c);
    if (threads > 0) game.scene().system<platform::PhysicsWorld>().setQueryThreads(threads);
    game.physicsSteps(field::kWarmUpSteps);  // the query threads' buffers grow in these
    const long long before = allocationCount();
    for (auto _ : state) game.physicsSteps(1);
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocationCount() - before),
                                                  benchmark::Counter::kAvgIterations);
}

void registerCase(const field::Case& c) {
    for (const auto& [side, threads] :
         {std::pair{"/engine", 0}, std::pair{"/engine_5_threads", 5}, std::pair{"/engine_1_thread", 1}}) {
        benchmark::RegisterBenchmark((std::string("Field/") + c.name + side).c_str(), engineField, c, threads)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

[[maybe_unused]] const bool registered = [] {
    for (const field::Case& c : field::kCases) registerCase(c);
    registerCase(field::kSpreadCase);
    return true;
}();

}  // namespace
