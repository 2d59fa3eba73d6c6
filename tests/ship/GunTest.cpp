/*
 * Checks when a gun fires, where and in what colour its shots appear, and how projectiles travel
 * between the pool and the list of shots in flight. Both containers are static and shared by the
 * guns: ProjectilePool holds the idle part of a stock of 200, Shoot::activeProjectiles the part in
 * flight. start() builds a fresh level with one pool and one gun; the tests then work the trigger,
 * run physics steps and count. The "shoot" sound counts shots that were due, inFlight() the
 * projectiles handed out, so the two part ways once the pool is empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Input.h"
#include "platform/ui/UiControls.h"
#include "ship/ShipScene.h"
#include "ship/ShootEvent.h"
#include "support/TestGame.h"

using namespace ship_test;
using game::Bullet;
using game::ProjectilePool;
using game::Shoot;
using testing_support::TestGame;

namespace {

struct GunTest : ::testing::Test {
    TestGame game;
    SoundBoard sounds;
    Shoot* gun = nullptr;

    // Replaces the current level, so pointers to the previous level's gun or shots must not be
    // used after it. `gun` is set anew, and the frame at the end lets the new objects start before
    // a test pulls the trigger.
    void start(BulletSettings settings = {}, int fireRate = 10) {
        game.build([&](Scene& s) {
            sounds.addTo(s);
            addPool(s, settings);
            gun = &addGun(s, {0, 0}, 0.0f, fireRate);
        });
        game.frames(1);
    }
    std::size_t inFlight() const { return Shoot::activeProjectiles.size(); }
    /// The physics steps (counted from 1) on which the gun fired, over `steps` steps.
    std::vector<int> firingSteps(int steps) {
        std::vector<int> fired;
        for (int i = 1; i <= steps; ++i) {
            // Comparing the count before and after one step makes the result independent of sounds
            // played earlier. Two shots within one step would be listed once, which is enough for
            // a single gun.
            const int before = sounds.plays("shoot");
            game.physicsSteps(1);
            if (sounds.plays("shoot") > before) fired.push_back(i);
        }
        return fired;
    }
};

}  // namespace

TEST_F(GunTest, AHeldTriggerFiresOnTheFirstStepThenWhenTheSinglePrecisionTimerPassesOne) {
    // A step adds the fire rate times 0.02 to the timer, and a shot needs more than 1. At 25 a
    // second, two steps give exactly 1.0, which is not enough, so the gun fires every third step;
    // at 50 one step gives 1.0, so it fires every second. A rate of 0 adds nothing and never
    // fires.
    struct Case {
        int fireRate;
        std::vector<int> steps;
    };
    // At 10 shots a second five steps add up to 0.99999994, which is not past 1: every 6th step.
    for (const Case& c : {Case{10, {1, 7, 13, 19}}, Case{25, {1, 4, 7, 10, 13, 16, 19}},
                          Case{50, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19}}, Case{0, {}}}) {
        // The shots live 10 s, far longer than the 20 steps (0.4 s), so the number in flight
        // equals the number fired.
        start({.time = 10.0f}, c.fireRate);
        gun->FireDown();
        EXPECT_EQ(firingSteps(20), c.steps) << "fire rate " << c.fireRate;
        EXPECT_EQ(inFlight(), c.steps.size());
    }
}

// However the trigger goes down and up, a gun fires no more often than a held trigger would; a
// press after the trigger has been up for a period (5 steps at 10 shots a second, 0.1 s) fires at
// once. The pattern gives the trigger for each step: x held, . up. Played on the gun's own trigger
// (an enemy's aim flickering at its cone's edge) and through the fire button (a player tapping).
TEST_F(GunTest, PressingAndReleasingNeverFiresFasterThanTheFireRate) {
    struct Case {
        const char* name;
        std::string pattern;
        std::vector<int> steps;
    };
    // Traced for the flicker of two steps: after the shot on step 1 the next is due on step 7, but
    // the trigger is up on 7 and 8, so it comes on 9. The one after is due on 15, again with the
    // trigger up, and comes on 17.
    const std::vector<Case> cases{
        {"held", "xxxxxxxxxxxxxxxxxxxx", {1, 7, 13, 19}},
        {"flickering every step", "x.x.x.x.x.x.x.x.x.x.", {1, 7, 13, 19}},
        {"flickering every two steps", "xx..xx..xx..xx..xx..", {1, 9, 17}},
        {"up for one period, then a press fires at once", "x.....x.....x", {1, 7, 13}},
        {"up for less than a period waits out the period", "x...xxxx", {1, 7}},
        {"up long, then a press fires at once", "x..........x", {1, 12}},
    };
    for (const bool button : {false, true}) {
        for (const Case& c : cases) {
            start({.time = 10.0f}, 10);
            SceneObject& fire = game.scene().createObject("fire");
            fire.addComponent<Button>().action = InputAction::Fire;
            fire.addComponent<game::ShootEvent>().shootInstances = {gun};
            game.frames(1);
            Input& input = game.engine.input();
            std::vector<int> fired;
            bool held = false;
            for (std::size_t i = 0; i < c.pattern.size(); ++i) {
                const bool hold = c.pattern[i] == 'x';
                // Only changes of the trigger are passed on, as a real button would do; a held
                // step sends nothing new.
                if (hold != held && button) {
                    if (hold)
                        input.actionDown(InputAction::Fire);
                    else
                        input.actionUp(InputAction::Fire);
                } else if (hold != held) {
                    hold ? gun->FireDown() : gun->FireUp();
                }
                held = hold;
                const int before = sounds.plays("shoot");
                game.physicsSteps(1);
                if (sounds.plays("shoot") > before) fired.push_back(static_cast<int>(i) + 1);
            }
            EXPECT_EQ(fired, c.steps)
                << c.name << (button ? ", through the fire button" : ", on the trigger");
            // The input belongs to the engine, which outlives the level of this case. A button
            // left down would carry over, and the next case's first press would not be a change.
            if (held && button) input.actionUp(InputAction::Fire);
        }
    }
}

// Every gun takes its shots from one pool: a gun with a shot colour draws its shots in it, a gun
// without one in the projectile's own colour, also a projectile that another gun tinted before.
TEST_F(GunTest, AShotIsDrawnInItsGunsColourOrInTheProjectilesOwn) {
    start({.time = 0.02f});
    // The back of the pool is the projectile handed out next. Its own colour has to be read before
    // the first shot tints it.
    const Color own = ProjectilePool::projectilePool.back()->findComponent<SpriteRenderer>()->color;
    const Color warm{1.0f, 0.54f, 0.16f, 1.0f};
    struct Case {
        Color shotColor;
        Color drawn;
    };
    // Color::clear() stands for a gun without a shot colour. It comes between two tinted shots
    // because the same projectile is reused each time, so a tint left over from the first shot
    // would show in the second.
    for (const Case& c : {Case{warm, warm}, Case{Color::clear(), own}, Case{warm, warm}}) {
        gun->shotColor = c.shotColor;
        gun->FireDown();
        game.physicsSteps(1);
        gun->FireUp();
        ASSERT_EQ(inFlight(), 1u);
        EXPECT_EQ(Shoot::activeProjectiles.front().obj->findComponent<SpriteRenderer>()->color, c.drawn);
        game.physicsSteps(10);  // timed out and back in the pool, to be handed out again
        ASSERT_EQ(inFlight(), 0u);
    }
}

TEST_F(GunTest, AShotTakesTheGunsPlaceAndHeading) {
    start();
    gun->object().localPosition = Vec3(2, 3, 0);
    // A turn of -90 degrees about z takes straight up (0, 1) to the right (1, 0), the heading
    // expected below.
    gun->object().localRotation = angleAxis(-90.0f, Vec3(0, 0, 1));
    gun->FireDown();
    game.physicsSteps(1);
    ASSERT_EQ(inFlight(), 1u);
    const game::Projectile& shot = Shoot::activeProjectiles.front();
    EXPECT_NEAR(shot.dir.x, 1.0f, 1e-6f);
    EXPECT_NEAR(shot.dir.y, 0.0f, 1e-6f);
    EXPECT_TRUE(shot.obj->isSwitchedOn());
    EXPECT_NEAR(shot.obj->position().x, 2.0f, 1e-5f)
        << "placed at the gun; a fresh projectile starts flying next step";
    EXPECT_NEAR(shot.obj->position().y, 3.0f, 1e-5f);
    // One step at speed 10 is 10 * 0.02 = 0.2 units, from 2.0 to 2.2. The gun's next shot is not
    // due yet, so one projectile stays in use.
    game.physicsSteps(1);
    EXPECT_NEAR(shot.obj->position().x, 2.2f, 1e-5f) << "bulletSpeed times step length along its heading";
    EXPECT_NEAR(shot.obj->position().y, 3.0f, 1e-5f);
    EXPECT_EQ(ProjectilePool::used, 1);
    EXPECT_EQ(ProjectilePool::projectilePool.size(), 199u);
}

TEST_F(GunTest, TheFireButtonHoldsAndReleasesThePlayersGuns) {
    Shoot* second = nullptr;
    game.build([&](Scene& s) {
        sounds.addTo(s);
        addPool(s);
        gun = &addGun(s, {0, 0});
        second = &addGun(s, {1, 0});
        SceneObject& fire = s.createObject("fire");
        fire.addComponent<Button>().action = InputAction::Fire;
        auto& handler = fire.addComponent<game::ShootEvent>();
        // The null entry checks that the handler passes over an empty slot in its list.
        handler.shootInstances = {gun, second, nullptr};
    });
    game.frames(1);
    Input& input = game.engine.input();

    input.actionDown(InputAction::Fire);
    input.actionUp(InputAction::Fire);
    game.physicsSteps(3);
    EXPECT_EQ(sounds.plays("shoot"), 0) << "a press and release between two steps fires nothing";

    input.actionDown(InputAction::Fire);
    game.physicsSteps(1);
    EXPECT_EQ(sounds.plays("shoot"), 2) << "held for one step: one shot from each gun";
    input.actionUp(InputAction::Fire);
    game.physicsSteps(1);
    EXPECT_FALSE(gun->hasPressedFire());
    game.physicsSteps(5);
    // Exactly 1, not a growing sum: the timer stops at the armed value while the trigger stays up,
    // so a long pause does not save up extra shots.
    EXPECT_EQ(gun->timeCount(), 1.0f) << "rearmed once the trigger has been up for a period";

    second->object().destroy();
    game.frames(1);
    input.actionDown(InputAction::Fire);
    game.physicsSteps(1);
    EXPECT_EQ(sounds.plays("shoot"), 3) << "a gun that is gone is skipped";
    // The first two shots are still flying, as their life is 1 s and only a few steps have passed.
    EXPECT_EQ(inFlight(), 3u);
}

TEST_F(GunTest, WithTheWholeStockInFlightDueShotsPlayTheSoundAndFireNothing) {
    // At 100 a second a step adds 2 to the timer, so a shot is due on each step. Ten guns over 20
    // steps then use up the stock of 200 exactly, and the long life keeps shots from coming back
    // on their own.
    start({.time = 100.0f}, 100);  // a shot every step
    std::vector<Shoot*> guns{gun};
    for (int i = 1; i < 10; ++i) {
        guns.push_back(&addGun(game.scene(), {static_cast<float>(i), 0}, 0.0f, 100));
    }
    game.frames(1);
    for (Shoot* g : guns) g->FireDown();
    game.physicsSteps(20);
    EXPECT_EQ(sounds.plays("shoot"), 200);
    EXPECT_EQ(inFlight(), 200u);
    EXPECT_EQ(ProjectilePool::used, 200);
    EXPECT_TRUE(ProjectilePool::projectilePool.empty());

    game.physicsSteps(3);
    // Three more steps with ten guns add 30 sounds although no projectile is left to fire.
    EXPECT_EQ(sounds.plays("shoot"), 230);
    EXPECT_EQ(inFlight(), 200u);
    EXPECT_EQ(gun->timeCount(), 0.0f) << "the timer starts over also when the pool gave none";

    // Marking a shot as done by hand returns it without waiting for its time to run out.
    Shoot::activeProjectiles.front().obj->findComponent<Bullet>()->isDone = true;
    game.physicsSteps(1);
    EXPECT_EQ(inFlight(), 199u) << "returned at the end of the frame";
    EXPECT_EQ(ProjectilePool::used, 199);
    game.physicsSteps(1);
    EXPECT_EQ(inFlight(), 200u) << "and fired again by the first gun whose shot was due";
    for (Shoot* g : guns) g->FireUp();
    game.physicsSteps(1);
    // The two steps since the count of 230 added ten sounds each; the step after the release adds
    // none.
    EXPECT_EQ(sounds.plays("shoot"), 250);
}

TEST_F(GunTest, AGunKeepsFiringUntilReleasedOrSwitchedOff) {
    start({.time = 100.0f}, 50);
    gun->FireDown();
    game.physicsSteps(4);
    EXPECT_EQ(inFlight(), 2u);
    // Switching the component off pauses the gun but does not release its trigger, so no new
    // FireDown() is needed afterwards. At 50 a second one shot falls into the last two steps.
    gun->setEnabled(false);
    game.physicsSteps(4);
    EXPECT_EQ(inFlight(), 2u);
    gun->setEnabled(true);
    game.physicsSteps(2);
    EXPECT_EQ(inFlight(), 3u) << "still held when switched on again";
}

TEST_F(GunTest, AFinishedProjectileGoesBackOnTheNextFrameAndIsHandedOutFirst) {
    // 0.11 s lies between five steps (0.10) and six (0.12), so rounding cannot change the step on
    // which the shot ends. The step that fires it does not count towards its time.
    start({.time = 0.11f});
    gun->FireDown();
    game.physicsSteps(1);
    gun->FireUp();
    ObjectRef shot = Shoot::activeProjectiles.front().obj;
    Bullet* bullet = shot->findComponent<Bullet>();
    game.physicsSteps(5);
    EXPECT_TRUE(shot->isSwitchedOn()) << "0.1 s flown is not yet past its time";
    EXPECT_FLOAT_EQ(bullet->timeElapsed(), 0.1f);
    game.physicsSteps(1);
    EXPECT_FALSE(shot->isSwitchedOn()) << "timed out and returned in the same frame";
    // The mark is cleared on return; left set, it would send the projectile straight back after
    // its next launch.
    EXPECT_FALSE(bullet->isDone);
    EXPECT_EQ(inFlight(), 0u);
    EXPECT_EQ(ProjectilePool::used, 0);
    EXPECT_EQ(ProjectilePool::projectilePool.back(), shot);
    EXPECT_EQ(shot->parent(), game.scene().find("pool")) << "pooled under the pool's object";

    gun->FireDown();
    game.physicsSteps(1);
    EXPECT_EQ(Shoot::activeProjectiles.front().obj, shot) << "last returned, first handed out";
}

TEST_F(GunTest, AGunSpawnedInTheMiddleOfALevelLeavesTheShotsInFlightToBeReturned) {
    start({.time = 0.2f});
    gun->FireDown();
    game.physicsSteps(3);
    gun->FireUp();
    ASSERT_EQ(inFlight(), 1u);
    // The new gun's start must not clear the shared list of shots in flight. If it did, the flying
    // shot would never be returned and `used` would stay at 1.
    addGun(game.scene(), {5, 5});  // an enemy ship arriving with its gun
    game.physicsSteps(1);
    EXPECT_EQ(inFlight(), 1u);
    game.physicsSteps(15);
    EXPECT_EQ(inFlight(), 0u);
    EXPECT_EQ(ProjectilePool::used, 0) << "every shot came back";
    EXPECT_EQ(ProjectilePool::projectilePool.size(), 200u);
}

TEST_F(GunTest, ANewLevelsPoolStartsWithAFullStockAndNoShotsInFlight) {
    start({.time = 100.0f}, 50);
    gun->FireDown();
    game.physicsSteps(6);
    // At 50 a second the gun fires on steps 1, 3 and 5.
    ASSERT_EQ(inFlight(), 3u);
    start();
    EXPECT_EQ(inFlight(), 0u);
    EXPECT_EQ(ProjectilePool::used, 0);
    ASSERT_EQ(ProjectilePool::projectilePool.size(), 200u);
    for (const ObjectRef& p : ProjectilePool::projectilePool) {
        // A reference left over from the unloaded level would be null here, so this shows that the
        // stock was made anew and not just topped up.
        ASSERT_TRUE(p);
        EXPECT_FALSE(p->isSwitchedOn());
    }
}

TEST_F(GunTest, AGunInASceneWithoutAPoolPlaysItsSoundAndFiresNothing) {
    start({.time = 100.0f});
    // The first level leaves a filled static pool behind. The second has no pool object to replace
    // it, so the old stock has to be dropped when its level goes.
    game.build([&](Scene& s) {
        sounds.addTo(s);
        gun = &addGun(s, {0, 0});
    });
    game.frames(1);
    gun->FireDown();
    game.physicsSteps(1);
    EXPECT_EQ(sounds.plays("shoot"), 1);
    EXPECT_EQ(inFlight(), 0u) << "the stock of the unloaded level is gone";
    EXPECT_EQ(game.log.lines().size(), 0u);
}
