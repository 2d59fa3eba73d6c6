/*
 * Checks what kills the player's ship, what spares it and how touched coins are counted. The
 * fixture builds a level with the ship, a pool whose shots hit the ship's layer and a switched-off
 * lose panel, then releases the ship. The tests put a gun or trigger boxes at or near the ship,
 * run physics steps and read the outcome from Health, the sound board and the coin total. Places
 * are taken from the ship's current position, because a released ship keeps flying.
 */
#include <gtest/gtest.h>

#include "blocks/SpeedBlock.h"
#include "platform/physics/Rigidbody.h"
#include "save/CoinManager.h"
#include "shared/StatController.h"
#include "ship/DiePlayer.h"
#include "ship/PlayerMovement.h"
#include "ship/ShipScene.h"
#include "support/TestGame.h"

using namespace ship_test;
using game::Health;
using game::PlayerMovement;
using testing_support::TestGame;

namespace {

struct DeathAndCoinsTest : ::testing::Test {
    TestGame game;
    SoundBoard sounds;
    SceneObject* ship = nullptr;
    SceneObject* losePanel = nullptr;
    Health* health = nullptr;
    PlayerMovement* movement = nullptr;

    void SetUp() override {
        ship = &startShipLevel(game, sounds, [&](Scene& s) {
            // One shot takes all of the ship's 100 hit points. At speed 25 it covers 0.5 units per
            // 0.02 s step.
            addPool(s, {.speed = 25.0f, .damage = 100, .hits = LayerMask::of(kShipLayer)});
            losePanel = &s.createObject("lose");
            losePanel->setSwitchedOn(false);
        });
        health = ship->findComponent<Health>();
        movement = ship->findComponent<PlayerMovement>();
        ship->findComponent<game::DiePlayer>()->loseScreen = losePanel;
        // Until this call the ship neither steers nor accepts a dash.
        movement->StartMovement();
    }
    /// An enemy gun 2 units below the ship, firing one 100-damage shot up at it.
    void shootAtShip() {
        game::Shoot& gun = addGun(game.scene(), Vec2(ship->position()) - Vec2(0, 2));
        game.frames(1);
        // One step with the trigger down gives a single shot. The eight steps after it cover up to
        // 4 units, twice the gap, so the hit lands with room to spare as long as the ship stays
        // put.
        gun.FireDown();
        game.physicsSteps(1);
        gun.FireUp();
        game.physicsSteps(8);
    }
};

}  // namespace

TEST_F(DeathAndCoinsTest, TheShipDiesOnceAndLaterHitsOnlyFlash) {
    movement->min_move_speed = 0.0f;  // hold still for the shots
    game.physicsSteps(1);
    shootAtShip();
    EXPECT_EQ(health->aliveStatus(), Health::State::Dead);
    EXPECT_FALSE(movement->enabled());
    EXPECT_FALSE(ship->findComponent<BoxCollider>()->enabled());
    EXPECT_EQ(ship->findComponent<Rigidbody>()->velocity(), Vec2(0.0f));
    EXPECT_TRUE(losePanel->isSwitchedOn());
    EXPECT_EQ(sounds.plays("die"), 1);
    EXPECT_EQ(sounds.plays("bullet hit"), 1);

    // A hit on a dead ship still plays the hit sound and flashes the sprite, but must not run the
    // death a second time.
    health->Damage(100);
    EXPECT_EQ(sounds.plays("die"), 1) << "no second death";
    EXPECT_EQ(sounds.plays("bullet hit"), 2);
    EXPECT_EQ(health->spriteRenderer->color, Color::white()) << "the flash";
    const Vec3 where = ship->position();
    game.physicsSteps(10);
    EXPECT_EQ(ship->position(), where) << "a dead ship is no longer steered";
}

TEST_F(DeathAndCoinsTest, ADeadlyLayerKillsAtOnceButSparesADashingShip) {
    movement->Dash();
    // A dash moves the ship 0.4 units per step (1000 * 0.02 * 0.02), so after one step it is still
    // inside this box, which reaches 0.5 units from its centre.
    SceneObject& rock = addTarget(game.scene(), Vec2(ship->position()), kDeadlyLayer);
    addTarget(game.scene(), Vec2(ship->position()), kBlockLayer);  // harmless
    game.physicsSteps(1);
    EXPECT_EQ(health->hp, 100) << "dashing through";
    // Removed while the dash still runs, so that this rock cannot be what kills the ship later.
    rock.destroy();

    game.physicsSteps(10);  // the dash is over
    ASSERT_FALSE(movement->is_dashing());
    addTarget(game.scene(), Vec2(ship->position()) + Vec2(0, 0.2f), kBlockLayer);
    game.physicsSteps(1);
    EXPECT_EQ(health->hp, 100) << "other layers do nothing";
    addTarget(game.scene(), Vec2(ship->position()) + Vec2(0, 0.2f), kDeadlyLayer);
    game.physicsSteps(1);
    EXPECT_EQ(health->hp, 0);
    EXPECT_EQ(health->aliveStatus(), Health::State::Dead);
    EXPECT_TRUE(losePanel->isSwitchedOn());
}

TEST_F(DeathAndCoinsTest, ADeadlyLayerSparesAShipOnASpeedBoost) {
    game::SpeedBlock& speed = *ship->findComponent<game::SpeedBlock>();
    // Long enough for the boost to outlast the few steps of this test.
    speed.speedTime = 5.0f;
    SceneObject& block = addTarget(game.scene(), Vec2(ship->position()), kBlockLayer, "speedBlock");
    game.physicsSteps(1);
    ASSERT_TRUE(speed.speedExec());
    block.destroy();
    addTarget(game.scene(), Vec2(ship->position()) + Vec2(0, 0.2f), kDeadlyLayer);
    game.physicsSteps(1);
    EXPECT_EQ(health->hp, 100) << "boosting through";
}

TEST_F(DeathAndCoinsTest, ABulletStillHitsADashingShip) {
    movement->min_move_speed = 0.0f;
    // Dashing at speed 0 keeps the ship in the line of fire, and 5 s keeps the dash running
    // through the nine steps of shootAtShip().
    movement->dash_speed = 0.0f;
    movement->dash_time = 5.0f;
    movement->Dash();
    shootAtShip();
    EXPECT_TRUE(movement->is_dashing());
    EXPECT_EQ(health->aliveStatus(), Health::State::Dead);
}

TEST_F(DeathAndCoinsTest, TwoCoinsTouchedInOneStepBothCount) {
    SceneObject* coinText = nullptr;
    {
        auto& hud = game.scene().createObject("stats");
        coinText = &game.scene().createObject("coins");
        auto& stats = hud.addComponent<game::StatController>();
        stats.coinText = &coinText->addComponent<Text>();
    }
    game.frames(1);
    const Vec2 at(ship->position());
    // ObjectRef compares equal to nullptr once its object is destroyed, which is how the checks
    // below tell a collected coin from one left lying.
    ObjectRef first = addTarget(game.scene(), at, kBlockLayer, "coin");
    ObjectRef second = addTarget(game.scene(), at + Vec2(0.2f, 0), kBlockLayer, "coin");
    ObjectRef other = addTarget(game.scene(), at, kBlockLayer, "coins");
    game.physicsSteps(1);
    EXPECT_EQ(game::CoinManager::GetAmount(), 20);
    EXPECT_EQ(sounds.plays("coin"), 2);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(other, nullptr) << "only the tag \"coin\" counts";
    EXPECT_EQ(coinText->findComponent<Text>()->text, "COINS: 20");
}

TEST_F(DeathAndCoinsTest, ACoinCountsWithoutAHud) {
    addTarget(game.scene(), Vec2(ship->position()), kBlockLayer, "coin");
    game.physicsSteps(1);
    // One coin is worth 10. The exact value relies on the static total starting from zero in each
    // test.
    EXPECT_EQ(game::CoinManager::GetAmount(), 10);
    EXPECT_EQ(sounds.plays("coin"), 1);
}
