// The game's start on a level, in process: the shipped Level1 read from its files, built, and its
// first frame run (the projectile pool's 200 shots and the block field are made in that frame).
// The whole program's start, dynamic linking and exit included, is timed from outside
// (docs/performance.md).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "game/GameComponents.h"
#include "platform/content/EngineComponents.h"
#include "platform/content/SceneFile.h"
#include "platform/content/SceneListFile.h"
#include "platform/core/ComponentTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "support/TestGame.h"

namespace {

platform::ContentFolder shippedContent() {
    platform::registerEngineComponents(platform::ComponentTypes::global());
    game::registerGameComponents(platform::ComponentTypes::global());
    platform::ContentFolder folder;
    folder.root = std::filesystem::path(QUORVANE_SOURCE_DIR) / "content";
    return folder;
}

/// Reading and checking Level1's files alone: the scene, the level layout and every template.
void BM_ReadLevel1(benchmark::State& state) {
    const platform::ContentFolder folder = shippedContent();
    testing_support::TestGame game;
    platform::loadSceneList(folder, game.engine.scenes());  // the layer names
    const platform::FileSceneSource source(folder, "Level1");
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = testing_support::allocationCount();
        benchmark::DoNotOptimize(source.prepare());
        allocations += testing_support::allocationCount() - before;
    }
    state.counters["allocs/iter"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReadLevel1)->Unit(benchmark::kMillisecond);

void BM_StartLevel1(benchmark::State& state) {
    const platform::ContentFolder folder = shippedContent();
    long long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<testing_support::TestGame>();
        game->engine.loadsInStep = true;
        platform::loadSceneList(folder, game->engine.scenes());
        state.ResumeTiming();
        const long long before = testing_support::allocationCount();
        if (!game->engine.loadSceneNow("Level1")) state.SkipWithError("Level1 did not load");
        game->frames(1);
        allocations += testing_support::allocationCount() - before;
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
    state.counters["allocs/iter"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StartLevel1)->Unit(benchmark::kMillisecond);

/// One copy of a shipped template, as a level makes them during play.
void BM_CopyShippedTemplate(benchmark::State& state, const char* name) {
    const platform::ContentFolder folder = shippedContent();
    testing_support::TestGame game;
    platform::loadSceneList(folder, game.engine.scenes());  // the layer names
    const platform::TemplateRef shot = platform::loadTemplate(folder, name);
    game.build([](platform::Scene&) {});
    long long allocations = 0;
    int made = 0;
    for (auto _ : state) {
        const long long before = testing_support::allocationCount();
        game.scene().copyOf(*shot, nullptr).destroy();
        allocations += testing_support::allocationCount() - before;
        // Destroyed copies are removed at the end of a frame.
        if (++made % 256 == 0) {
            state.PauseTiming();
            game.frames(1);
            state.ResumeTiming();
        }
    }
    state.counters["allocs/copy"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK_CAPTURE(BM_CopyShippedTemplate, Shot, "projectiles/Shot")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CopyShippedTemplate, Drifter, "enemies/Drifter")->Unit(benchmark::kMicrosecond);

}  // namespace
