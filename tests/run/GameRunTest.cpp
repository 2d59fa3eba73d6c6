// The run without SDL, as the headless game plays it: a level under way costs no heap call a
// frame, with no tool and with the level report.
#include "run/GameRun.h"

#include <gtest/gtest.h>

#include "app/sound/SoundSynth.h"
#include "support/TestGame.h"

namespace {

TEST(GameRun, AHeadlessFrameOfALevelUnderWayMakesNoHeapCall) {
    for (const bool report : {false, true}) {
        SCOPED_TRACE(report ? "with the report" : "without tools");
        testing_support::TestGame game;  // fresh static state and data folder
        app::RunPlan plan;
        plan.headless = true;
        plan.scene = "Level5";
        plan.seed = 7;  // the ship, left alone, lives on among the enemies
        plan.dataFolder = game.dataDir();
        plan.report = report;
        app::GameRun run(plan);
        ASSERT_TRUE(run.prepare());
        app::addSynthesizedClips(run.engine().audio());  // as the game's shell does
        ASSERT_TRUE(run.start());
        // Twenty seconds in: the dialogue is over, the first wave flies and shoots, every buffer
        // has grown to its size.
        for (int frame = 0; frame < 1200; ++frame) run.frame(0.0);
        ASSERT_EQ(run.engine().activeSceneName(), "Level5");
        const long long before = testing_support::allocationCount();
        for (int frame = 0; frame < 1200; ++frame) run.frame(0.0);
        EXPECT_EQ(testing_support::allocationCount() - before, 0) << "heap calls in 1200 frames";
        EXPECT_FALSE(run.ended());
    }
}

}  // namespace
