// A frame of the headless game in a level under way: Level5 twenty seconds in, the ship left
// alone among the first wave, as `quorvane --headless` plays it, without tools and with the level
// report (--report); and a frame of each level played by a pilot. Each reports the heap calls
// per frame too, counted on every thread (the saves' writer's and the query threads' included).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/sound/SoundSynth.h"
#include "run/GameRun.h"
#include "support/TestGame.h"

namespace {

/// How a measured run starts: which level, with which tools, and how many frames in.
struct RunStart {
    int level = 5;
    bool report = false;
    bool autopilot = false;
    bool human = false;
    int framesIn = 1200;
};

/// The run `start` asks for, `start.framesIn` frames in (seed 7: the idle ship lives on in Level5).
std::unique_ptr<app::GameRun> startRun(testing_support::TestGame& game, const RunStart& start) {
    app::RunPlan plan;
    plan.headless = true;
    plan.scene = "Level" + std::to_string(start.level);
    plan.seed = 7;
    plan.dataFolder = game.dataDir();
    plan.report = start.report;
    plan.autopilot = start.autopilot;
    plan.humanPilot = start.human;
    auto run = std::make_unique<app::GameRun>(plan);
    if (!run->prepare()) return nullptr;
    app::addSynthesizedClips(run->engine().audio());
    if (!run->start()) return nullptr;
    for (int frame = 0; frame < start.framesIn; ++frame) run->frame(0.0);
    return run;
}

/// Times frames of the run `start` asks for; after `stretch` frames the run starts again, so that
/// every frame measured is one of the same stretch of play.
void timeFrames(benchmark::State& state, const RunStart& start, int stretch) {
    auto game = std::make_unique<testing_support::TestGame>();
    auto run = startRun(*game, start);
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
        if (++frames == stretch) {
            state.PauseTiming();
            run.reset();
            game = std::make_unique<testing_support::TestGame>();
            run = startRun(*game, start);
            frames = 0;
            state.ResumeTiming();
        }
    }
    state.counters["allocs/frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

// Level5 from twenty to thirty seconds in, the ship left alone.
void BM_HeadlessLevelFrame(benchmark::State& state) {
    timeFrames(state, RunStart{.report = state.range(0) != 0}, 600);
}
BENCHMARK(BM_HeadlessLevelFrame)->ArgName("report")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A level played by a pilot, from ten to twenty-five seconds in (short of the end of the quickest
// level).
void BM_PilotedLevelFrame(benchmark::State& state) {
    const RunStart start{.level = static_cast<int>(state.range(0)),
                         .autopilot = true,
                         .human = state.range(1) != 0,
                         .framesIn = 600};
    timeFrames(state, start, 900);
}
BENCHMARK(BM_PilotedLevelFrame)
    ->ArgNames({"level", "human"})
    ->ArgsProduct({{1, 2, 3, 4, 5}, {0}})
    ->Args({5, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
