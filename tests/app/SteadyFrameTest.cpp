// Once a level has started, its frames make no heap call on any thread: each shipped level played
// by the autopilot as the front end drives it (before each frame the pilot reads what is drawn and
// sets the input), with the saves written by the writer thread as in the game.
#include <gtest/gtest.h>

#include "autoplay/Autopilot.h"
#include "level/LevelScene.h"
#include "save/SerializationManager.h"
#include "shared/StatController.h"

namespace {

using game::SerializationManager;
using testing_support::allocationCountAllThreads;

constexpr int kWidth = 1280, kHeight = 720;  // the front end's first window, and its headless surface
// The load, the dialogue skipped, the first wave come in and the first shots traded.
constexpr int kWarmUpFrames = 10 * 60;
constexpr int kPlayFrames = 30 * 60;
// Box2D grows its broad phase's node pool and pair buffer, by doubling, when a level reaches a new
// peak of colliders near each other; nothing outside Box2D can grow them ahead without changing
// the order in which it hands out proxies, which the game's physics follow bit for bit. A few such
// growths may fall in the play measured, never more: a heap call in every step would be hundreds.
constexpr long long kMostBox2dGrowths = 4;

bool underAddressSanitizer() {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

struct AutopilotLevel : level_test::LevelScene {
    app::Autopilot pilot;

    AutopilotLevel() {
        game.engine.input().setScreenSize(kWidth, kHeight);
        game.engine.loadsInStep = true;
        SerializationManager::setWriteMode(SerializationManager::WriteMode::Background);
    }
    ~AutopilotLevel() { SerializationManager::setWriteMode(SerializationManager::WriteMode::Immediate); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            pilot.beforeFrame(game.engine);
            game.frames(1);
        }
    }
};

class SteadyFrame : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(SteadyFrame, TheAutopilotsPlayMakesNoHeapCallOnAnyThreadOnceTheLevelHasStarted) {
    AutopilotLevel level;
    level.open(GetParam());
    level.frames(kWarmUpFrames);
    SerializationManager::flush();  // what the writer had from the start is written before counting

    testing_support::recordAllocationSites(true);
    const long long before = allocationCountAllThreads();
    level.frames(kPlayFrames);
    SerializationManager::flush();  // and what it was handed in play, written while counting
    const long long calls = allocationCountAllThreads() - before;
    testing_support::recordAllocationSites(false);
    const long long box2d = testing_support::allocationsMadeIn("libbox2d");

    // The sanitizer's build gives sequence frames back to the heap, to catch one used late: there
    // the play runs under its watch, uncounted.
    if (!underAddressSanitizer()) {
        EXPECT_EQ(calls - box2d, 0) << testing_support::describeAllocationSites(8);
        EXPECT_LE(box2d, kMostBox2dGrowths) << testing_support::describeAllocationSites(8);
    }
    // It was play: still this level, and ships were shot down (their drops, sparks and saves made).
    EXPECT_EQ(level.game.engine.activeSceneName(), GetParam());
    ASSERT_TRUE(game::StatController::instance);
    EXPECT_GE(game::StatController::instance->sceneScoreAmount, 40);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, SteadyFrame,
                         ::testing::Values("Level1", "Level2", "Level3", "Level4", "Level5"),
                         [](const auto& info) { return std::string(info.param); });
