// A frame of the headless game in a level under way: Level5 twenty seconds in, the ship left
// alone among the first wave, as `quorvane --headless` plays it, without tools and with the level
// report (--report); and a frame of each level played by a pilot. Each reports the heap calls
// per frame too.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/sound/SoundSynth.h"
#include "run/GameRun.h"
#include "support/TestGame.h"

namespace {

/// A run twenty seconds into Level5 (seed 7: the idle ship lives on).
std::unique_ptr<app::GameRun> levelUnderWay(testing_support::TestGame& game, bool report) {
    app::RunPlan plan;
    plan.headless = true;
    plan.scene = "Level5";
    plan.seed = 7;
    plan.dataFolder = game.dataDir();
    plan.report = report;
    auto run = std::make_unique<app::GameRun>(plan);
    if (!run->prepare()) return nullptr;
    app::addSynthesizedClips(run->engine().audio());
    if (!run->start()) return nullptr;
    for (int frame = 0; frame < 1200; ++frame) run->frame(0.0);
    return run;
}

void BM_HeadlessLevelFrame(benchmark::State& state) {
    const bool report = state.range(0) != 0;
    auto game = std::make_unique<testing_support::TestGame>();
    auto run = levelUnderWay(*game, report);
    if (!run) {
        state.SkipWithError("the level did not start");
        return;
    }
    long long allocations = 0;
    int frames = 0;
    for (auto _ : state) {
        const long long before = testing_support::allocationCount();
        run->frame(0.0);
        allocations += testing_support::allocationCount() - before;
        // Ten seconds of frames, then the same stretch again, so every frame is one of a level
        // under way.
        if (++frames == 600) {
            state.PauseTiming();
            run.reset();
            game = std::make_unique<testing_support::TestGame>();
            run = levelUnderWay(*game, report);
            frames = 0;
            state.ResumeTiming();
        }
    }
    state.counters["allocs/frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HeadlessLevelFrame)->ArgName("report")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

/// A run of level `level` played by the autopilot (the human pilot when `human`), ten seconds in:
/// the dialogue skipped and the first wave met.
std::unique_ptr<app::GameRun> pilotedLevel(testing_support::TestGame& game, int level, bool human) {
    app::RunPlan plan;
    plan.headless = true;
    plan.scene = "Level" + std::to_string(level);
    plan.seed = 7;
    plan.dataFolder = game.dataDir();
    plan.autopilot = true;
    plan.humanPilot = human;
    auto run = std::make_unique<app::GameRun>(plan);
    if (!run->prepare()) return nullptr;
    app::addSynthesizedClips(run->engine().audio());
    if (!run->start()) return nullptr;
    for (int frame = 0; frame < 600; ++frame) run->frame(0.0);
    return run;
}

// A frame of a level played by a pilot, from ten to twenty-five seconds in (short of the end of
// the quickest level), and the heap calls per frame on every thread, the saves' writer's included.
void BM_PilotedLevelFrame(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const bool human = state.range(1) != 0;
    auto game = std::make_unique<testing_support::TestGame>();
    auto run = pilotedLevel(*game, level, human);
    if (!run) {
        state.SkipWithError("the level did not start");
        return;
    }
    long long allocations = 0;
    int frames = 0;
    for (auto _ : state) {
        const long long before = testing_support::allocationCountAllThreads();
        run->frame(0.0);
        allocations += testing_support::allocationCountAllThreads() - before;
        if (++frames == 900) {
            state.PauseTiming();
            run.reset();
            game = std::make_unique<testing_support::TestGame>();
            run = pilotedLevel(*game, level, human);
            frames = 0;
            state.ResumeTiming();
        }
    }
    state.counters["allocs/frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PilotedLevelFrame)
    ->ArgNames({"level", "human"})
    ->ArgsProduct({{1, 2, 3, 4, 5}, {0}})
    ->Args({5, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
