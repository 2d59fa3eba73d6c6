// The shipped enemy ships (Drifters and Gunships in turn, from content/templates) steering among a
// level's 60 shipped rocks round the player's ship: the time of one physics step (one frame holding
// one step) with 100 and 250 ships. The fight goes on as in the game: ships that ram a rock break up,
// shots break rocks, and the ships' drops and sparks are copies made then, so this benchmark
// allocates on such events ("allocs"); "flying" is the ships still steering at the end. The field
// benchmark (FieldBench.cpp) holds the engine to 0 allocations a step.
#include <benchmark/benchmark.h>

#include "enemies/EnemyAI.h"
#include "support/ShippedField.h"
#include "support/TestGame.h"

using testing_support::allocationCount;
using testing_support::ShippedField;
using testing_support::TestGame;

namespace {

void BM_ShippedEnemiesPhysicsStep(benchmark::State& state) {
    TestGame game;
    ShippedField field(game, {.enemies = static_cast<int>(state.range(0)), .rocks = 60});
    game.physicsSteps(50);  // the probe lists and the world's buffers grow to their size
    const long long before = allocationCount();
    for (auto _ : state) game.physicsSteps(1);
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocationCount() - before),
                                                  benchmark::Counter::kAvgIterations);
    int flying = 0;
    for (const auto& ship : field.enemies) flying += ship && ship->findComponent<game::EnemyAI>();
    state.counters["flying"] = flying;
}
BENCHMARK(BM_ShippedEnemiesPhysicsStep)->Arg(100)->Arg(250)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
