// The autopilot's road through the menus: at the level selection it looks in the ship shop, buys
// the next ship when the coins shown cover it, and plays the last unlocked level; and the whole
// road, launch to End, from an empty data folder, read back from the save files the game wrote.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "autoplay/Autopilot.h"
#include "level/SpawnPlayer.h"
#include "menus/LoadShipData.h"
#include "menus/SelectionScreen.h"
#include "platform/core/AppInfo.h"
#include "platform/core/StaticState.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiRect.h"
#include "save/CoinManager.h"
#include "save/LevelManager.h"
#include "save/PurchaseShipsManager.h"
#include "save/SerializationManager.h"
#include "support/TestGame.h"
#include "support/WasmSkips.h"

namespace {

namespace fs = std::filesystem;
using game::CoinManager;
using game::PurchaseShipsManager;
using game::SerializationManager;
using testing_support::TestGame;

// The pilot arrives at the level selection with the progress of a case and plays on until a level
// starts: what it bought, what it equipped and which level with which ship. The cases are written
// for the shipped prices (0, 1000 and 2500), checked first.
TEST(PilotAtTheLevelSelection, BuysWhatTheCoinsCoverEquipsTheBestShipAndPlaysTheLastUnlockedLevel) {
    const struct {
        const char* name;
        int coins;
        std::vector<bool> unlocked, bought;
        int equipped;
        bool labelShowsMore;  ///< the coins are spent behind the screen's back: the purchase fails
        const char* level;
        std::vector<bool> boughtAfter;
        int equippedAfter, coinsAfter;
        const char* flies;
    } cases[] = {
        {"no coins: looks, buys nothing",
         0,
         {true, false, false, false, false},
         {true, false, false},
         0,
         false,
         "Level1",
         {true, false, false},
         0,
         0,
         "Falcon"},
        {"one short",
         999,
         {true, true, false, false, false},
         {true, false, false},
         0,
         false,
         "Level2",
         {true, false, false},
         0,
         999,
         "Falcon"},
        {"the second ship, exactly",
         1000,
         {true, true, true, false, false},
         {true, false, false},
         0,
         false,
         "Level3",
         {true, true, false},
         1,
         0,
         "Viper"},
        {"both ships in one visit",
         3600,
         {true, true, true, true, true},
         {true, false, false},
         0,
         false,
         "Level5",
         {true, true, true},
         2,
         100,
         "Titan"},
        {"a ship owned but not equipped",
         0,
         {true, true, false, false, false},
         {true, true, false},
         0,
         false,
         "Level2",
         {true, true, false},
         1,
         0,
         "Viper"},
        {"a purchase that does not go through",
         1250,
         {true, false, false, false, false},
         {true, false, false},
         0,
         true,
         "Level1",
         {true, false, false},
         0,
         250,
         "Falcon"},
    };
    // At a phone's 60 frames a second and on a very fast display, where the pilot's waits after a
    // tap end while a page still slides.
    for (const int hz : {60, 360})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(hz) + " Hz");
            TestGame game;
            game.engine.loadsInStep = true;  // as in the autopilot's runs: levels arrive on a known frame
            SerializationManager::Save("coins", std::int32_t{c.coins});
            SerializationManager::Save("levels_unlocked", c.unlocked);
            SerializationManager::Save("purchased_ships", c.bought);
            SerializationManager::Save("equipped_ship_id", std::int32_t{c.equipped});
            menus_test::SelectionScreen screen{game};
            screen.open(2340, 1080);
            std::vector<int> prices;
            for (const auto& ship : screen.get<game::LoadShipData>("Ships").ships)
                prices.push_back(ship->price);
            ASSERT_EQ(prices, (std::vector<int>{0, 1000, 2500})) << "the cases are written for these prices";
            if (c.labelShowsMore) CoinManager::DeductAmount(1000);

            app::Autopilot pilot;
            int frames = 0;
            for (; frames < 60 * hz && game.engine.activeSceneName() == "LevelSelection"; ++frames) {
                pilot.beforeFrame(game.engine);
                game.frames(1, 1.0 / hz);
            }
            ASSERT_EQ(game.engine.activeSceneName(), c.level) << "after " << frames << " frames";
            game.frames(1);
            EXPECT_EQ(PurchaseShipsManager::purchasedShips(), c.boughtAfter);
            EXPECT_EQ(PurchaseShipsManager::equippedShipId(), c.equippedAfter);
            EXPECT_EQ(CoinManager::GetAmount(), c.coinsAfter);
            ASSERT_TRUE(game::SpawnPlayer::player);
            EXPECT_EQ(game::SpawnPlayer::player->name, c.flies);
            // A new player's pace: a look in the shop, a purchase and a few pages take seconds.
            EXPECT_LT(frames, 40 * hz);
        }
}

// Handed the game on a menu panel it would never open itself, the pilot finds its way out and on
// to the level selection, as it does from any screen it does not know.
TEST(PilotOnTheMenus, LeavesAPanelItWasNotLedToAndGoesOnToTheLevelSelection) {
    for (const char* panel : {"Settings", "Information"}) {
        SCOPED_TRACE(panel);
        TestGame game;
        game.engine.loadsInStep = true;
        menus_test::SelectionScreen screen{game};
        screen.open(1920, 1080);
        ASSERT_TRUE(game.engine.loadSceneNow("Menu"));
        game.seconds(1.5);  // the fade-in
        screen.tap(std::string("Canvas/MenuPanel/") + panel);
        game.seconds(1.0);

        app::Autopilot pilot;
        int frames = 0;
        for (; frames < 90 * 60 && game.engine.activeSceneName() == "Menu"; ++frames) {
            pilot.beforeFrame(game.engine);
            game.frames(1);
        }
        EXPECT_EQ(game.engine.activeSceneName(), "LevelSelection") << "after " << frames << " frames";
    }
}

// A screen it knows nothing of (two buttons it has no reason to press) is left after 30 seconds:
// through its BACK button when it has one, else by the back action (Escape, a phone's Back).
TEST(PilotOnTheMenus, LeavesAScreenItDoesNotKnowThroughBackAfterThirtySeconds) {
    for (const bool hasBack : {true, false}) {
        SCOPED_TRACE(hasBack ? "with a BACK button" : "without one");
        TestGame game;
        game.engine.input().setScreenSize(1920, 1080);
        std::vector<std::string> clicked;
        game.build([&](platform::Scene& scene) {
            std::vector<std::string> labels = {"RED", "BLUE"};
            if (hasBack) labels.push_back("BACK");
            for (std::size_t k = 0; k < labels.size(); ++k) {
                platform::SceneObject& o = scene.createObject(labels[k]);
                auto& rect = o.addComponent<platform::UiRect>();
                rect.anchorMin = rect.anchorMax = platform::Vec2(0.0f);
                rect.offset = platform::Vec2(400.0f + 500.0f * static_cast<float>(k), 500.0f);
                rect.size = platform::Vec2(300.0f, 100.0f);
                o.addComponent<platform::Text>().text = labels[k];
                o.addComponent<platform::Button>().addClickListener(
                    [&clicked, label = labels[k]] { clicked.push_back(label); });
            }
        });
        app::Autopilot pilot;
        int backAt = -1;
        for (int frame = 0; frame < 40 * 60 && backAt < 0 && clicked.empty(); ++frame) {
            pilot.beforeFrame(game.engine);
            if (game.engine.input().isActionHeld(platform::InputAction::Back)) backAt = frame;
            game.frames(1);
            if (!clicked.empty()) backAt = frame;
        }
        EXPECT_EQ(clicked, hasBack ? std::vector<std::string>{"BACK"} : std::vector<std::string>{});
        EXPECT_GE(backAt, 30 * 60);
        EXPECT_LT(backAt, 32 * 60);
    }
}

/// Runs `command` in a shell; what it printed on both streams, and its exit status in `status`.
std::string run(const std::string& command, int& status) {
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int code = pclose(pipe);
    status = WIFEXITED(code) ? WEXITSTATUS(code) : -1;
    return output;
}

// Launch to End in one command: intro, title, menu, the shop, five levels (a lost one replayed),
// the second ship bought on the way, and home. The road ends for any seed: every screen leads on
// within seconds, a lost level is played again, a level that somehow never ends is replayed after
// 20 minutes, and the pilot wins each level in most tries. Over seeds 1 to 40 it took 22,000 to
// 37,000 frames (5 to 10 s in the ci build, 35 to 50 s unoptimised); the time limit leaves room for
// many replays more.
TEST(WholeRoad, FromAnEmptyDataFolderToTheEndWithEveryLevelUnlockedAndTheSecondShipBought) {
    SKIP_WITHOUT_PROCESSES();
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "under the sanitizers the road takes about two minutes, past the time limit; "
                    "the ci build runs it, and scripts/soak plays the levels under the sanitizers";
#endif
#endif
    TestGame game;  // a data folder of this test's own, and records that start afresh
    const std::string folder = game.dataDir() + "/road";
    int status = -1;
    // The run ends by itself five seconds into the End scene; the time limit only turns a road
    // that never gets there into a failure instead of a stalled suite.
    const std::string output = run("timeout 100 " + std::string(QUORVANE_BINARY) +
                                       " --headless --autopilot --seed 2 --data-dir " + folder,
                                   status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("the autopilot reached the End scene"), std::string::npos) << output;

    // What a later launch of the game reads from the files the road left.
    platform::AppInfo::setPersistentDataPath(folder);
    platform::StaticState::resetAll();
    EXPECT_EQ(game::LevelManager::levelsUnlocked(), std::vector<bool>(game::LevelManager::numLevels, true));
    ASSERT_TRUE(PurchaseShipsManager::LoadData());
    ASSERT_EQ(PurchaseShipsManager::purchasedShips().size(), 3u);
    EXPECT_TRUE(PurchaseShipsManager::purchasedShips()[1]) << output;
    EXPECT_EQ(PurchaseShipsManager::equippedShipId(), PurchaseShipsManager::purchasedShips()[2] ? 2 : 1);
    EXPECT_TRUE(SerializationManager::Load("start_animation") == game::SaveValue(true)) << "the intro played";
}

}  // namespace
