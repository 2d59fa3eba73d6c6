// The whole road through the menus by a player's own input: with coins saved from earlier flights,
// open the shop, swipe to the second ship, buy it, go back, start the first level and fly the
// ship just bought.
#include <gtest/gtest.h>

#include "level/SpawnPlayer.h"
#include "menus/SelectionScreen.h"
#include "save/SerializationManager.h"
#include "support/TestGame.h"

using namespace platform;
using testing_support::TestGame;

TEST(BuyAndFly, TheShipBoughtInTheShopIsTheOneTheLevelSpawns) {
    TestGame game;
    game::SerializationManager::Save("coins", std::int32_t{1250});
    menus_test::SelectionScreen screen{game};
    screen.open(2340, 1080);
    game.seconds(1.0);  // the fade-in

    screen.tap("Canvas/LevelSelect/Shop");
    screen.swipe(-500);
    game.seconds(0.5);
    // The buy button of the page now in the middle of the screen.
    const Vec2 buyButton(1170, 1080 - (540 + 20 - 276));
    game.engine.input().pointerDown(0, buyButton);
    game.engine.input().pointerUp(0, buyButton);
    game.frames(1);
    EXPECT_EQ(screen.text("Canvas/Shop/Coins/Amount"), "250");
    screen.tap("Canvas/Shop/Back");
    EXPECT_EQ(screen.text("Canvas/LevelSelect/Coins/Amount"), "250");

    screen.tap("Canvas/LevelSelect/Pages/Strip/Page1/Play");
    ASSERT_TRUE(screen.waitForScene("Level1"));
    game.frames(1);
    ASSERT_TRUE(game::SpawnPlayer::player);
    EXPECT_EQ(game::SpawnPlayer::player->name, "Viper");
    EXPECT_EQ(game::SerializationManager::Load("equipped_ship_id"), game::SaveValue(std::int32_t{1}));
}
