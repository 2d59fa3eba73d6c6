// The shipped End scene: the pilot's saved totals, and the button back to the main menu through
// the fader.
#include <gtest/gtest.h>

#include "platform/ui/Ui.h"
#include "platform/ui/UiControls.h"
#include "save/CoinManager.h"
#include "save/ScoreManager.h"
#include "support/ShippedContent.h"
#include "support/TestGame.h"

using namespace platform;
using testing_support::TestGame;

TEST(EndScene, ShowsTheSavedTotalsAndFadesBackToTheMainMenu) {
    TestGame game;
    testing_support::useShippedScenes(game);
    game::CoinManager::AddAmount(130);
    // Assigns through the returned reference, which changes the scores in memory; SaveData() then
    // writes them. The zero in the middle checks that a level without a score still gets its row.
    game::ScoreManager::highScores() = {400, 380, 0, 1250, 90};
    game::ScoreManager::SaveData();

    ASSERT_TRUE(game.engine.loadSceneNow("End")) << game.engine.lastLoadError().value_or("");
    game.frames(1);
    Scene& scene = game.scene();
    EXPECT_EQ(scene.find("Canvas/Totals/Coins")->findComponent<Text>()->text, "COINS: 130");
    EXPECT_EQ(scene.find("Canvas/Totals/HighScores")->findComponent<Text>()->text,
              "LEVEL 1   400\nLEVEL 2   380\nLEVEL 3   0\nLEVEL 4   1250\nLEVEL 5   90");

    const Vec2 button = scene.system<platform::UiSystem>().screenCenter(*scene.find("Canvas/MainMenu"));
    game.engine.input().pointerDown(1, button);
    game.engine.input().pointerUp(1, button);
    // 0.9 s falls just short of the one-second fade-out and the further 0.2 s goes past it, so the
    // two checks sit on either side of the scene change.
    game.seconds(0.9);
    EXPECT_EQ(game.engine.activeSceneName(), "End") << "the fade-out first";
    game.seconds(0.2);
    EXPECT_EQ(game.engine.activeSceneName(), "Menu");
}
