// The first level as the game ships it: loaded from content/, played headless through its
// dialogue into its waves, with the ship flying and firing.
#include <gtest/gtest.h>

#include "level/LevelScene.h"
#include "level/SpawnPlayer.h"
#include "level/WaveSystem.h"
#include "platform/Input.h"
#include "platform/Ui.h"
#include "platform/UiControls.h"
#include "save/CoinManager.h"
#include "ship/PlayerMovement.h"
#include "ship/ProjectilePool.h"
#include "ship/Shoot.h"

using namespace platform;
using namespace game;

namespace {

struct Level1 : ::testing::Test, level_test::LevelScene {
    void SetUp() override { open("Level1"); }
    Text& label(const char* path) { return *game.scene().find(path)->getComponent<Text>(); }
};

}  // namespace

TEST_F(Level1, StartsWithItsDialogueWhileTheShipWaitsThenTheWavesCome) {
    EXPECT_EQ(game.engine.activeSceneBuildIndex(), 2) << "level N stands at build index N + 1";
    ASSERT_TRUE(SpawnPlayer::player);
    EXPECT_EQ(SpawnPlayer::player->name, "Falcon") << "a fresh player flies ship 0";
    EXPECT_EQ(label("Level/Canvas/HUD/Coins").text, "COINS: 0");
    EXPECT_EQ(label("Level/Canvas/HUD/HP").text, "HP: 100");
    EXPECT_EQ(label("Level/Canvas/HUD/Score").text, "SCORE: 0");
    EXPECT_EQ(label("Level/Canvas/Dialogue/Overlay/Text").text,
              "Pilot, this is Relay Seven. The outer belt has gone quiet.");

    auto& waves = *game.scene().find("Level/Driver")->getComponent<WaveSystem>();
    auto& movement = *SpawnPlayer::player->getComponent<PlayerMovement>();
    game.seconds(8.5);
    EXPECT_FALSE(waves.enabled());
    EXPECT_FALSE(movement.can_move);
    game.seconds(1.0);
    EXPECT_TRUE(waves.enabled());
    EXPECT_TRUE(movement.can_move);
    ASSERT_TRUE(waves.currentEnemies);
    EXPECT_EQ(waves.currentEnemies->size(), 1u) << "the first wave's lone drifter";
    EXPECT_EQ(label("Level/Canvas/WaveIndicator/Text").text, "WAVE 1");
}

TEST_F(Level1, TheFireButtonFiresPooledShotsFromTheShipsGun) {
    game.seconds(11.0);  // past the dialogue and the first wave's announcement, which lock the controls
    auto& fire = *game.scene().find("Level/Canvas/GameControls/Fire")->getComponent<Button>();
    const int before = ProjectilePool::used;
    game.engine.input().pointerDown(1, game.scene().ui().screenCenter(fire.object()));
    game.seconds(1.0);
    EXPECT_GE(ProjectilePool::used - before, 7) << "eight shots a second from the Falcon's nose gun";
    game.engine.input().pointerUp(1, game.scene().ui().screenCenter(fire.object()));
    game.seconds(2.0);
    EXPECT_EQ(static_cast<int>(Shoot::activeProjectiles.size()), ProjectilePool::used);
}
