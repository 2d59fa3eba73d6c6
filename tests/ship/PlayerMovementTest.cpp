/*
 * Checks how the player's ship turns joystick input, dashes and boosts into heading and velocity.
 * The fixture builds a level with a joystick and the ship but does not release it, so a test that
 * needs flight calls StartMovement() first. Tests feed input with push(), run physics steps and
 * read the body's velocity and the heading of the turning part. A step flies with the direction
 * stored by the step before, so new input changes the speed at once but the heading one step
 * later.
 */
#include <gtest/gtest.h>

#include "platform/core/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Joystick.h"
#include "ship/PlayerMovement.h"
#include "ship/ShipScene.h"
#include "support/TestGame.h"

using namespace ship_test;
using game::PlayerMovement;
using testing_support::TestGame;

namespace {

constexpr float kDt = 0.02f;

struct PlayerMovementTest : ::testing::Test {
    TestGame game;
    SoundBoard sounds;
    SceneObject* ship = nullptr;
    PlayerMovement* movement = nullptr;
    Rigidbody* body = nullptr;
    Joystick* stick = nullptr;

    void SetUp() override {
        ship = &startShipLevel(
            game, sounds, [&](Scene& s) { stick = &s.createObject("joystick").addComponent<Joystick>(); });
        movement = ship->findComponent<PlayerMovement>();
        // Wired by hand, since the joystick is created by this fixture and not by the ship's
        // template.
        movement->joystick = stick;
        body = ship->findComponent<Rigidbody>();
    }

    // Sets both sources together, so an omitted `pad` also clears what an earlier call left in it.
    // The ship sees the sum of the two.
    void push(Vec2 keys, Vec2 pad = Vec2(0.0f)) {
        game.engine.input().setJoystickSource(JoystickSource::Keys, keys);
        game.engine.input().setJoystickSource(JoystickSource::Gamepad, pad);
    }
    // Read from movement->ship, the transform that turns, not from the root object the fixture
    // calls `ship`.
    Vec2 heading() const {
        Vec3 up = movement->ship->up();
        return {up.x, up.y};
    }
    /// The velocity the last step gave the ship, back in speed units.
    float speed() const { return glm::length(body->velocity()) / kDt; }
};

}  // namespace

TEST_F(PlayerMovementTest, AHeldShipIsNotSteeredAndCannotDash) {
    push({1, 0});
    game.physicsSteps(5);
    EXPECT_EQ(body->velocity(), Vec2(0.0f));
    EXPECT_EQ(heading(), Vec2(0, 1));
    movement->Dash();
    EXPECT_FALSE(movement->is_dashing());
    EXPECT_EQ(sounds.plays("dash"), 0);
    EXPECT_FALSE(movement->smoke->isPlaying()) << "the smoke is stopped when the scene starts";
}

TEST_F(PlayerMovementTest, AReleasedShipAtRestFliesStraightUpAtMinimumSpeed) {
    movement->StartMovement();
    EXPECT_TRUE(movement->smoke->isPlaying());
    game.physicsSteps(10);
    EXPECT_EQ(body->velocity(), Vec2(0.0f, 200.0f * kDt))
        << "units per second: speed value times step length";
    EXPECT_EQ(heading(), Vec2(0, 1));
    // The step length enters twice, once in the velocity and once in the distance flown: 4 units
    // per second for 10 steps of 0.02 s is 0.8 units.
    EXPECT_NEAR(ship->position().y, 10 * 200.0f * kDt * kDt, 1e-4f);
}

TEST_F(PlayerMovementTest, SpeedFollowsTheDeflectionAndFullOrBeyondGivesExactlyTheTopSpeed) {
    struct Case {
        Vec2 keys, pad;
        float speed;
    };
    // Sources beyond length 1 reach the ship shortened; straight ones come out at exactly 1.
    for (const Case& c : {Case{{0.5f, 0}, {0, 0}, 350.0f}, Case{{1, 0}, {0, 0}, 500.0f},
                          Case{{1, 0}, {1, 0}, 500.0f}, Case{{0, -1}, {0, -1}, 500.0f}}) {
        movement->StartMovement();
        push(c.keys, c.pad);
        game.physicsSteps(1);
        EXPECT_EQ(body->velocity().y, c.speed * kDt) << c.keys.x << "," << c.keys.y << " + " << c.pad.x;
        EXPECT_EQ(body->velocity().x, 0.0f) << "the first step still flies the old heading";
        // Puts heading and stored direction back, so that the next case also starts out flying
        // straight up and its speed shows in y alone.
        movement->ship->setRotation(identityRotation());
        movement->last_dir = Vec2(0.0f);
    }
}

TEST_F(PlayerMovementTest, TheShipTurnsTowardTheDirectionStoredOnThePreviousStep) {
    // The share of the remaining turn made per step is rot_speed times step length: 25 * 0.02 =
    // 0.5. Of the 90 degrees to the right the ship makes 45, then 22.5 more, 67.5 in all;
    // clockwise angles are negative.
    movement->rot_speed = 25.0f;  // half the remaining turn per step
    movement->StartMovement();
    push({1, 0});
    game.physicsSteps(1);
    EXPECT_EQ(heading(), Vec2(0, 1)) << "the first step aims at the direction stored before it: none";
    EXPECT_EQ(movement->last_dir, Vec2(1, 0));
    game.physicsSteps(1);
    EXPECT_NEAR(signedAngle(Vec2(0, 1), heading()), -45.0f, 1e-3f);
    game.physicsSteps(1);
    EXPECT_NEAR(signedAngle(Vec2(0, 1), heading()), -67.5f, 1e-3f);

    push({0, 0});
    game.physicsSteps(30);
    EXPECT_NEAR(heading().x, 1.0f, 1e-4f) << "a released joystick keeps the last heading";
    EXPECT_EQ(movement->last_dir, Vec2(1, 0));
    EXPECT_NEAR(body->velocity().x, 200.0f * kDt, 1e-4f) << "and flies it at minimum speed";
}

TEST_F(PlayerMovementTest, ATurnRateOfOneStepOrMoreLandsOnTheTargetInOneStep) {
    // 500 * 0.02 = 10 is far more than a whole turn to the target, so the share has to be capped
    // at 1 or the ship would swing past it. The first of the two steps only stores the direction.
    movement->rot_speed = 500.0f;
    movement->StartMovement();
    push({-1, 0});
    game.physicsSteps(2);
    EXPECT_NEAR(heading().x, -1.0f, 1e-5f);
    EXPECT_NEAR(heading().y, 0.0f, 1e-5f);
}

TEST_F(PlayerMovementTest, ADashFliesAtDashSpeedThenCoolsDownAndIgnoresClicksMeanwhile) {
    movement->StartMovement();
    push({0.5f, 0});
    movement->Dash();
    EXPECT_TRUE(movement->is_dashing());
    EXPECT_FALSE(movement->can_dash);
    EXPECT_EQ(sounds.plays("dash"), 1);
    game.physicsSteps(1);
    EXPECT_FLOAT_EQ(speed(), 1000.0f) << "whatever the deflection";

    movement->Dash();       // during the dash
    game.physicsSteps(10);  // 0.2 s: the dash is over
    EXPECT_FALSE(movement->is_dashing());
    EXPECT_FLOAT_EQ(speed(), 350.0f);
    movement->Dash();  // during the cooldown
    EXPECT_EQ(sounds.plays("dash"), 1) << "clicks during a dash or its cooldown play nothing";
    EXPECT_FALSE(movement->is_dashing());

    // The dash lasts 0.2 s and the cooldown 0.5 s, so the next dash is possible 0.7 s after the
    // click. 33 steps make 0.66 s, and three more make 0.72 s.
    game.physicsSteps(22);  // 0.66 s since the click
    EXPECT_FALSE(movement->can_dash) << "the cooldown runs 0.5 s after the dash";
    game.physicsSteps(3);
    EXPECT_TRUE(movement->can_dash);
    movement->Dash();
    EXPECT_TRUE(movement->is_dashing());
    EXPECT_EQ(sounds.plays("dash"), 2);
}

TEST_F(PlayerMovementTest, ABoostHoldsTopSpeedAndItsEndLowersARunningDashAtOnce) {
    movement->StartMovement();
    movement->BoostSpeed();
    game.physicsSteps(1);
    // Without the boost a joystick at rest would give the minimum of 200. The boost adds 100 to
    // the top speed of 500 and holds the ship there.
    EXPECT_FLOAT_EQ(speed(), 600.0f) << "boosted top speed with the joystick at rest";

    movement->Dash();
    game.physicsSteps(1);
    EXPECT_FLOAT_EQ(speed(), 1100.0f) << "a dash in a boost uses the raised dash speed";
    // The dash reads its speed anew on each step, so ending the boost takes off the extra 100
    // while the dash itself runs on.
    movement->UnBoostSpeed();
    game.physicsSteps(1);
    EXPECT_TRUE(movement->is_dashing());
    EXPECT_FLOAT_EQ(speed(), 1000.0f);
}

TEST_F(PlayerMovementTest, EachBoostAddsItsAmountAndEachEndTakesOneOff) {
    movement->BoostSpeed();
    movement->BoostSpeed();
    EXPECT_EQ(movement->max_move_speed, 700.0f);
    EXPECT_EQ(movement->dash_speed, 1200.0f);
    movement->UnBoostSpeed();
    EXPECT_EQ(movement->max_move_speed, 600.0f);
    // The amounts stack but the flag does not: after two boosts and one end the top speed is still
    // raised by 100, while speedBoost is already false.
    EXPECT_FALSE(movement->speedBoost);
    movement->UnBoostSpeed();
    EXPECT_EQ(movement->max_move_speed, 500.0f);
    EXPECT_EQ(movement->dash_speed, 1000.0f);
}

TEST_F(PlayerMovementTest, TheDashStandsStillWhileTimeIsStopped) {
    movement->StartMovement();
    movement->Dash();
    // The dash is timed in game time. A full second at scale 0 is five times its length and must
    // use up none of it; the 11 steps afterwards (0.22 s) then end it.
    game.engine.time().timeScale = 0.0f;
    game.seconds(1.0);
    EXPECT_TRUE(movement->is_dashing());
    game.engine.time().timeScale = 1.0f;
    game.physicsSteps(11);
    EXPECT_FALSE(movement->is_dashing());
}
