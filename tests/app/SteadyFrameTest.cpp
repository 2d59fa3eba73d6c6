// Once a level has started, its frames make no heap call on any thread: shipped levels played by
// the pilots as the front end drives them (before each frame the pilot reads what is drawn and
// sets the input), with the saves written by the writer thread as in the game.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "autoplay/Autopilot.h"
#include "autoplay/HumanPilot.h"
#include "level/LevelScene.h"
#include "level/PanelFlow.h"
#include "save/SerializationManager.h"
#include "shared/StatController.h"

namespace {

using game::SerializationManager;
using testing_support::allocationCountAllThreads;

constexpr int kWidth = 1280, kHeight = 720;  // the front end's first window, and its headless surface
// The load, the dialogue skipped, the first wave come in and the first shots traded.
constexpr int kWarmUpFrames = 10 * 60;
// Box2D grows its own pools (the broad phase's nodes and pairs, the blocks of its bodies and
// contacts), by doubling, when a level reaches a new peak of colliders near each other; nothing
// outside Box2D can grow them ahead without changing the order in which it hands out proxies,
// which the game's physics follow bit for bit. A few such growths may fall in the play measured,
// never more: a heap call in every step would be hundreds.
constexpr long long kMostBox2dGrowths = 4;

enum class Pilot { Expert, Human };

struct Play {
    const char* level;
    Pilot pilot;
    int seconds;  // measured after the warm-up; short of the level's end, which loads a scene
};

std::string nameOf(const Play& play) {
    return std::string(play.level) + (play.pilot == Pilot::Expert ? "Expert" : "Human");
}

struct PilotedLevel : level_test::LevelScene {
    std::unique_ptr<app::Autopilot> pilot;

    explicit PilotedLevel(Pilot kind)
        : pilot(kind == Pilot::Expert ? std::make_unique<app::Autopilot>()
                                      : std::make_unique<app::HumanPilot>(7)) {
        game.engine.input().setScreenSize(kWidth, kHeight);
        game.engine.loadsInStep = true;
        SerializationManager::setWriteMode(SerializationManager::WriteMode::Background);
    }
    ~PilotedLevel() { SerializationManager::setWriteMode(SerializationManager::WriteMode::Immediate); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            pilot->beforeFrame(game.engine);
            game.frames(1);
        }
    }

    /// The level's win, lose or pause panel that is up, if any.
    bool panelUp() {
        std::vector<game::LevelPanel*> panels;
        platform::Scene& scene = game.engine.activeScene();
        for (std::size_t i = 0; i < scene.rootCount(); ++i)
            scene.root(i).findAllInChildren<game::LevelPanel>(panels, true);
        for (const game::LevelPanel* panel : panels)
            if (panel->isUp()) return true;
        return false;
    }
};

class SteadyFrame : public ::testing::TestWithParam<Play> {};

}  // namespace

TEST_P(SteadyFrame, ThePilotsPlayMakesNoHeapCallOnAnyThreadOnceTheLevelHasStarted) {
    const Play play = GetParam();
    PilotedLevel level(play.pilot);
    level.open(play.level);
    level.frames(kWarmUpFrames);
    SerializationManager::flush();  // what the writer had from the start is written before counting
    ASSERT_TRUE(game::StatController::instance);
    const int scoreBefore = game::StatController::instance->sceneScoreAmount;

    testing_support::recordAllocationSites(true);
    const long long before = allocationCountAllThreads();
    level.frames(play.seconds * 60);
    SerializationManager::flush();  // and what it was handed in play, written while counting
    const long long calls = allocationCountAllThreads() - before;
    testing_support::recordAllocationSites(false);
    const long long box2d = testing_support::allocationsMadeBy("libbox2d", "b2");

    // The sanitizer's build gives sequence frames back to the heap, to catch one used late: there
    // the play runs under its watch, uncounted.
    if (!testing_support::sequenceFramesFromHeap()) {
        EXPECT_EQ(calls - box2d, 0) << testing_support::describeAllocationSites(8);
        EXPECT_LE(box2d, kMostBox2dGrowths) << testing_support::describeAllocationSites(8);
    }
    // It was play all along: still this level, no panel over it, and ships were shot down in the
    // time measured (their drops, sparks, sounds, HUD numbers and saves made).
    EXPECT_EQ(level.game.engine.activeSceneName(), play.level);
    EXPECT_FALSE(level.panelUp()) << "the level ended inside the play measured: measure a shorter time";
    ASSERT_TRUE(game::StatController::instance);
    EXPECT_GE(game::StatController::instance->sceneScoreAmount - scoreBefore, 40);
}

// Level5 for half a minute, as the game's hardest and most crowded; the others for as long as
// their waves last with the expert pilot; the human pilot, which keeps a history of what it saw,
// in the most crowded level.
INSTANTIATE_TEST_SUITE_P(
    ShippedLevels, SteadyFrame,
    ::testing::Values(Play{"Level5", Pilot::Expert, 30}, Play{"Level5", Pilot::Human, 30},
                      Play{"Level1", Pilot::Expert, 25}, Play{"Level2", Pilot::Expert, 25},
                      Play{"Level3", Pilot::Expert, 25}, Play{"Level4", Pilot::Expert, 25}),
    [](const auto& info) { return nameOf(info.param); });
