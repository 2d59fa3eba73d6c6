/*
 * Fires real shots from a pooled gun and follows them by counting physics steps, so each
 * expectation rests on distance or time flown. A flight ends by a hit or by its time running out,
 * and in both cases the projectile is switched off and ProjectilePool::used falls back to 0. Later
 * shots reuse the same object, so two tests fire twice to show that nothing from the last flight
 * carries over.
 */
#include <gtest/gtest.h>

#include "platform/view/FollowCamera.h"
#include "ship/ShipScene.h"
#include "support/TestGame.h"

using namespace ship_test;
using game::Bullet;
using game::Health;
using game::ProjectilePool;
using game::Shoot;
using testing_support::TestGame;

namespace {

// A gun at the origin firing to the right at 0.2 units per step, 1 s of flight.
struct BulletTest : ::testing::Test {
    TestGame game;
    SoundBoard sounds;
    Shoot* gun = nullptr;
    FollowCamera* camera = nullptr;

    // Settings passed by a test replace this default as a whole, so the hit effect is then left
    // out unless the test names it.
    void start(BulletSettings settings = {.hitEffect = hitEffectTemplate()}) {
        game.build([&](Scene& s) {
            sounds.addTo(s);
            camera = &s.createObject("camera").addComponent<FollowCamera>();  // sees x in -8.9..8.9
            addPool(s, settings);
            gun = &addGun(s, {0, 0}, -90.0f);
        });
        game.frames(1);
    }
    /// Fires exactly one shot and lets go of the trigger.
    SceneObject& fireOne() {
        // The shot leaves during the physics step, so the trigger has to be held across it. The
        // new projectile is then the last in the active list.
        gun->FireDown();
        game.physicsSteps(1);
        gun->FireUp();
        return *Shoot::activeProjectiles.back().obj;
    }
    int hp(SceneObject& target) { return target.findComponent<Health>()->hp; }
    /// Hit effects playing (the pool makes idle ones ahead, which the view plays again).
    int hitEffects() {
        int n = 0;
        for (std::size_t i = 0; i < game.scene().rootCount(); ++i)
            if (SceneObject& o = game.scene().root(i); o.alive() && o.name == "hit")
                n += o.findComponent<Particles>()->isPlaying() ? 1 : 0;
        return n;
    }
};

}  // namespace

TEST_F(BulletTest, AHitOnATargetLayerShowsTheEffectDamagesAndFinishesTheShot) {
    start();
    SceneObject& enemy = addTarget(game.scene(), {2, 0}, kEnemyLayer, "", 50);
    SceneObject& friendly = addTarget(game.scene(), {1, 0}, kShipLayer, "", 50);
    SceneObject& shot = fireOne();
    Bullet& bullet = *shot.findComponent<Bullet>();
    // Three steps carry the shot 0.6 units further, still short of the enemy at 2. The four steps
    // after that add 0.8 and bring it into contact.
    game.physicsSteps(3);
    EXPECT_EQ(hp(friendly), 50) << "layers outside the mask are flown through";
    EXPECT_FALSE(bullet.isDone);
    EXPECT_EQ(hitEffects(), 0);

    game.physicsSteps(4);
    EXPECT_EQ(hp(enemy), 40);
    EXPECT_EQ(sounds.plays("bullet hit"), 1);
    EXPECT_EQ(hitEffects(), 1);
    EXPECT_FALSE(shot.isSwitchedOn()) << "returned by the frame after the hit";
    EXPECT_EQ(ProjectilePool::used, 0);
}

// The targets lie 0.3 above and below the line of fire and are touched in the same step. A shot
// that stopped at its first contact would leave one of them at 50.
TEST_F(BulletTest, OneShotTouchingTwoDamageableTargetsInOneStepDamagesBoth) {
    start();
    SceneObject& upper = addTarget(game.scene(), {2, 0.3f}, kEnemyLayer, "", 50);
    SceneObject& lower = addTarget(game.scene(), {2, -0.3f}, kEnemyLayer, "", 50);
    fireOne();
    game.physicsSteps(10);
    EXPECT_EQ(hp(upper), 40);
    EXPECT_EQ(hp(lower), 40);
    EXPECT_EQ(hitEffects(), 2);
    EXPECT_EQ(ProjectilePool::used, 0);
}

TEST_F(BulletTest, AShotOutOfViewHitsNothingButStillTimesOut) {
    start({.speed = 50.0f, .time = 0.5f});  // 1 unit per step
    // Even at this size the target lies wholly beyond the view's edge at 8.9, so the shot is out
    // of view before it gets there.
    SceneObject& far = addTarget(game.scene(), {14, 0}, kEnemyLayer, "", 50, Vec2(3.0f));
    SceneObject& shot = fireOne();
    Bullet& bullet = *shot.findComponent<Bullet>();
    EXPECT_FALSE(bullet.isOutOfView());
    game.physicsSteps(14);
    EXPECT_TRUE(bullet.isOutOfView());
    EXPECT_TRUE(shot.isSwitchedOn()) << "still flying through the target";
    EXPECT_EQ(hp(far), 50);
    // A lifetime of 0.5 s is 25 steps of 0.02 s. With the firing step and the 14 before, this
    // makes 30, so the time is up.
    game.physicsSteps(15);
    EXPECT_FALSE(shot.isSwitchedOn()) << "timed out";
    EXPECT_EQ(ProjectilePool::used, 0);

    // Seen again, the same projectile hits as before.
    camera->object().localPosition = Vec3(14, 0, 0);
    far.setSwitchedOn(false);
    far.setSwitchedOn(true);
    SceneObject& again = fireOne();
    // The pool hands out the same object, so bullet still refers to the shot in flight and would
    // show an out-of-view mark left from the first one.
    ASSERT_EQ(&again, &shot);
    game.physicsSteps(14);
    EXPECT_FALSE(bullet.isOutOfView());
    EXPECT_EQ(hp(far), 40);
}

TEST_F(BulletTest, EveryFlightGetsItsWholeLifetimeHoweverTheLastOneEnded) {
    start({.speed = 10.0f, .time = 0.5f});
    SceneObject& near = addTarget(game.scene(), {2, 0}, kEnemyLayer, "", 100);
    SceneObject& shot = fireOne();
    game.physicsSteps(12);
    ASSERT_EQ(hp(near), 90);
    ASSERT_FALSE(shot.isSwitchedOn()) << "ended by the hit after 0.2 s of its 0.5 s";
    // With the target gone the second flight meets nothing, so only its timer can end it.
    near.destroy();

    SceneObject& again = fireOne();
    ASSERT_EQ(&again, &shot);
    // With the firing step this makes 24 of the 25 steps in 0.5 s, so the shot must still fly;
    // three more take it past the end. A timer carried on from the first flight would have run out
    // well before.
    game.physicsSteps(23);
    EXPECT_TRUE(shot.isSwitchedOn()) << "a fresh 0.5 s, not what was left of the last flight";
    game.physicsSteps(3);
    EXPECT_FALSE(shot.isSwitchedOn());
}
