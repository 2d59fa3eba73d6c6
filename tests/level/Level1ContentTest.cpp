// The first level as the game ships it: loaded from content/, played headless through its
// dialogue into its waves, with the ship flying and firing.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "level/LevelScene.h"
#include "level/SpawnPlayer.h"
#include "level/WaveSystem.h"
#include "platform/core/Input.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiControls.h"
#include "save/CoinManager.h"
#include "save/SerializationManager.h"
#include "ship/PlayerMovement.h"
#include "ship/ProjectilePool.h"
#include "ship/Shoot.h"

using namespace platform;
using namespace game;

namespace {

// The level is opened in SetUp, so a failed load, which is a fatal assertion in open(), keeps the
// test body from running.
struct Level1 : ::testing::Test, level_test::LevelScene {
    void SetUp() override { open("Level1"); }
    // The path must lead to an object that carries a Text, since both lookups are dereferenced
    // directly.
    Text& label(const char* path) { return *game.scene().find(path)->findComponent<Text>(); }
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

    auto& waves = *game.scene().find("Level/Driver")->findComponent<WaveSystem>();
    auto& movement = *SpawnPlayer::player->findComponent<PlayerMovement>();
    // The dialogue ends between this check at 8.5 s and the next at 9.5 s. Waves and ship are
    // locked together before it and released together after it.
    game.seconds(8.5);
    EXPECT_FALSE(waves.enabled());
    EXPECT_FALSE(movement.can_move);
    game.seconds(1.0);
    EXPECT_TRUE(waves.enabled());
    EXPECT_TRUE(movement.can_move);
    // Checked before the size is read, because the enemy list is reached through a reference that
    // may be unset.
    ASSERT_TRUE(waves.currentEnemies);
    EXPECT_EQ(waves.currentEnemies->size(), 1u) << "the first wave's lone drifter";
    EXPECT_EQ(label("Level/Canvas/WaveIndicator/Text").text, "WAVE 1");
}

TEST_F(Level1, TheFireButtonFiresPooledShotsFromTheShipsGun) {
    game.seconds(11.0);  // past the dialogue and the first wave's announcement, which lock the controls
    auto& fire = *game.scene().find("Level/Canvas/GameControls/Fire")->findComponent<Button>();
    // The pool's count is static, so the test measures the growth from here and not the absolute
    // number.
    const int before = ProjectilePool::used;
    game.engine.input().pointerDown(1, game.scene().system<platform::UiSystem>().screenCenter(fire.object()));
    game.seconds(1.0);
    // One below the stated eight, which leaves room for where the first shot falls within the
    // second.
    EXPECT_GE(ProjectilePool::used - before, 7) << "eight shots a second from the Falcon's nose gun";
    game.engine.input().pointerUp(1, game.scene().system<platform::UiSystem>().screenCenter(fire.object()));
    // With the finger up no new shots join, and after two more seconds the list of flying shots
    // and the pool's count of used ones must still agree. A shot dropped from one but not the
    // other would show here.
    game.seconds(2.0);
    EXPECT_EQ(static_cast<int>(Shoot::activeProjectiles.size()), ProjectilePool::used);
}

TEST_F(Level1, FireHeldThroughTheDialoguesSkipFiresOnTheFirstLiveStep) {
    auto& ui = game.scene().system<platform::UiSystem>();
    const auto& gun = *SpawnPlayer::player->findInChildren<Shoot>();
    // Shots that have just left the ship's nose (the enemies start farther off than this).
    const auto shotsAtTheShip = [] {
        // Counts shots under 2 units from the ship. One fired on an earlier step would be flying
        // away, so a count of exactly one below ties the shot to the step just run.
        int near = 0;
        for (const Projectile& shot : Shoot::activeProjectiles)
            if (shot.obj && glm::distance(shot.obj->position(), SpawnPlayer::player->position()) < 2.0f)
                ++near;
        return near;
    };
    // Pressed once and not released until the end, so the gun has to pick up a held key when the
    // controls unlock, without a new press.
    game.engine.input().actionDown(InputAction::Fire);  // Space, held from the first message on
    game.seconds(1.0);
    tap("Level/Canvas/Dialogue/Overlay/Skip");
    int steps = 0;
    // The lock is tested before each step, so the loop leaves with the controls open but no live
    // step run yet. The step after the loop is then the first on which the gun may fire.
    while (!ui.wouldTakeAction(InputAction::Fire)) {  // the closing dialogue, then the wave's banner
        ASSERT_FALSE(gun.hasPressedFire()) << "fire went through while the controls were locked";
        game.physicsSteps(1);
        // Keeps a level that never unlocks from hanging the test. At fifty steps to a second, 500
        // steps allow ten seconds.
        ASSERT_LT(++steps, 500) << "the controls never came up";
    }
    EXPECT_GT(steps, 50) << "the wave's banner locks the controls for more than a second";
    game.physicsSteps(1);
    EXPECT_TRUE(gun.hasPressedFire());
    EXPECT_EQ(shotsAtTheShip(), 1) << "the first live step fires";
    game.seconds(1.0);
    EXPECT_TRUE(gun.hasPressedFire()) << "and the gun goes on firing while Space stays down";
    game.engine.input().actionUp(InputAction::Fire);
    // The release takes effect when the next frame handles the input.
    game.frames(1);
    EXPECT_FALSE(gun.hasPressedFire());
}

// A plain TEST, because the saves have to be written before the level opens, and the fixture above
// opens it in SetUp.
TEST(Level1Hints, TheFirstPlayShowsEachHintByItsControlUntilDoneAndLaterPlaysShowNone) {
    struct Case {
        const char* save;
        bool storeOld;              // a save from before the hints: progress, no hint record
        std::optional<bool> shown;  // the hint record
        bool showsHints;
    };
    // Indexed by the numbers passed to shows(): 0 steering, 1 firing, 2 dashing.
    const char* kHints[] = {"Level/Canvas/GameControls/Joystick/Hint", "Level/Canvas/GameControls/Fire/Hint",
                            "Level/Canvas/GameControls/Dash/Hint"};
    for (const Case& c : {Case{"a first launch", false, std::nullopt, true},
                          Case{"an old save without the record", true, std::nullopt, true},
                          Case{"the hints shown on an earlier play", true, true, false}}) {
        SCOPED_TRACE(c.save);
        // A new game for each case, so what one case saves or plays through stays out of the next
        // one's scene.
        level_test::LevelScene level;
        if (c.storeOld) {
            SerializationManager::Save("coins", std::int32_t{340});
            SerializationManager::Save("levels_unlocked", std::vector<bool>{true, true, false, false, false});
        }
        // Written only when the case has a record; nullopt leaves the key absent, which is
        // different from storing false.
        if (c.shown) SerializationManager::Save("hints_shown", *c.shown);
        level.open("Level1");
        const auto shows = [&](int hint) { return level.object(kHints[hint]).isActiveInScene(); };
        level.game.seconds(5.0);
        for (int hint = 0; hint < 3; ++hint) EXPECT_FALSE(shows(hint)) << "not over the dialogue";
        // Five seconds in, the dialogue still runs and the record is as the case left it, so the
        // hints do not count as shown yet.
        EXPECT_EQ(SerializationManager::Load("hints_shown").has_value(), c.shown.has_value());

        level.game.seconds(6.0);  // the controls are up
        for (int hint = 0; hint < 3; ++hint) EXPECT_EQ(shows(hint), c.showsHints) << kHints[hint];
        // The record turns true once the hints are up, before the player has followed any of them.
        EXPECT_EQ(SerializationManager::Load("hints_shown"), SaveValue(true));
        if (!c.showsHints) continue;

        Input& input = level.game.engine.input();
        input.setJoystickSource(JoystickSource::Keys, {0.0f, 1.0f});  // steer
        // Long enough for the steering hint to go, while the other two must stay: each hint
        // answers to its own control.
        level.game.seconds(0.6);
        input.setJoystickSource(JoystickSource::Keys, Vec2(0.0f));
        EXPECT_FALSE(shows(0)) << "steered: its hint is gone";
        EXPECT_TRUE(shows(1));
        EXPECT_TRUE(shows(2));
        input.actionDown(InputAction::Fire);  // Space held a moment
        level.game.seconds(0.3);
        input.actionUp(InputAction::Fire);
        level.game.seconds(0.6);
        EXPECT_FALSE(shows(1)) << "fired";
        EXPECT_TRUE(shows(2));
        level.key(InputAction::Dash);
        level.game.seconds(0.6);
        EXPECT_FALSE(shows(2)) << "dashed";
    }
}
