// The speed power-up: one boost at a time, its speeds, camera and colours, and their restore.
#include <gtest/gtest.h>

#include "blocks/SpeedBlock.h"
#include "blocks/StatusText.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/view/FollowCamera.h"
#include "platform/view/Rendering.h"
#include "shared/Health.h"
#include "ship/PlayerMovement.h"
#include "support/GameGraphs.h"
#include "support/TestGame.h"

using namespace platform;
using namespace game;
using testing_support::TestGame;

namespace {

// Two colour keys over a fade from opaque to half transparent at the tail.
Gradient twoKeys(Color a, Color b, float t0 = 0.0f, float t1 = 1.0f) {
    // t0 and t1 move the colour keys only; the alpha keys stay at 0 and 1. The end colour of such
    // a gradient therefore has an alpha of 0.5 even when the colour passed in has 1.
    return Gradient{{{a, t0}, {b, t1}}, {{1.0f, 0.0f}, {0.5f, 1.0f}}};
}

struct Boost : ::testing::Test {
    TestGame game;
    SceneObject* ship = nullptr;
    SpeedBlock* speed = nullptr;
    PlayerMovement* movement = nullptr;
    FollowCamera* camera = nullptr;
    Trail *light = nullptr, *dark = nullptr;
    Particles *smoke = nullptr, *lines = nullptr;
    Text* status = nullptr;
    // A copy of the smoke's gradient as it was before any boost, for checking the restore.
    Gradient smokeBefore;

    void SetUp() override {
        game.build([&](Scene& s) {
            auto& cam = s.createObject("camera");
            cam.tag = "vCam";
            camera = &cam.addComponent<FollowCamera>();
            // The resting size, which the camera must return to after each boost.
            camera->orthographicSize = 9;
            lines = &s.createObject("lines").addComponent<Particles>();
            lines->playOnAwake = false;
            auto& label = s.createObject("status");
            status = &label.addComponent<Text>();
            auto& statusText = label.addComponent<StatusText>();
            // The ship waits at y = -20, clear of the blocks the tests place at y = 0, until
            // touch() moves it.
            ship = &s.copyOf(*testing_support::shipTemplate(
                {.position = {0, -20}, .body = BodyType::Kinematic, .speedBoostAmount = 200}));
            movement = ship->findComponent<PlayerMovement>();
            speed = ship->findComponent<SpeedBlock>();
            light = speed->lightTrail.get();
            dark = speed->darkTrail.get();
            smoke = speed->smoke.get();
            light->colorGradient = twoKeys(Color{0, 0, 1, 1}, Color{0, 0, 0.5f, 1});
            dark->colorGradient = twoKeys(Color{0, 1, 0, 1}, Color{0, 0.5f, 0, 1});
            // Three colour keys on purpose: a restored gradient holds only the first two, and with
            // just two to begin with that would not show.
            smokeBefore = Gradient{
                {{Color{1, 1, 1, 1}, 0.0f}, {Color{0.2f, 0.2f, 0.2f, 1}, 0.6f}, {Color{0, 0, 0, 1}, 1.0f}},
                {{0.8f, 0.0f}, {0.0f, 1.0f}}};
            smoke->colorOverLifetime.color = smokeBefore;
            speed->speedTime = 2.0f;
            speed->speedOrthoSize = 12.0f;
            // The zoom and the colour change both take 0.5 s, so a wait of 0.6 s sees them
            // finished while the 2 s boost is still on.
            speed->speedOrthoTime = 0.5f;
            speed->speedColorTweenTime = 0.5f;
            speed->speedLight = twoKeys(Color{1, 1, 0, 1}, Color{1, 0.5f, 0, 1});
            speed->speedDark = twoKeys(Color{1, 0, 0, 1}, Color{0.5f, 0, 0, 1});
            // Key times of 0.1 and 0.9 differ from those of the resting smoke, so the tests can
            // tell that the times change along with the colours.
            speed->speedSmoke = twoKeys(Color{1, 0.8f, 0, 1}, Color{1, 0, 0, 1}, 0.1f, 0.9f);
            speed->speedLines = lines;
            speed->statusTextScript = &statusText;
        });
        game.frames(1);
    }

    Handle<Health> speedBlock(Vec3 at) {
        auto& block = game.scene().createObject("speed block");
        block.tag = "speedBlock";
        block.localPosition = at;
        block.addComponent<BoxCollider>().isTrigger = true;
        block.addComponent<SpriteRenderer>();
        auto& health = block.addComponent<Health>();
        health.hp = 100;
        return Handle<Health>(health);
    }
    // Runs the physics step and its contacts directly, without a frame. What the tests read next
    // is the state at the moment of contact, before any easing has had time to move.
    void touch(Vec3 at) {
        ship->setPosition(at);
        game.scene().system<platform::PhysicsWorld>().step(0.02f);
        game.scene().system<platform::PhysicsWorld>().deliverContacts();
    }
};

}  // namespace

TEST_F(Boost, RaisesTheSpeedsZoomsOutAndEasesTheColoursThenRestoresEverything) {
    speedBlock(Vec3(5, 0, 0));
    game.frames(1);
    touch(Vec3(5, 0, 0));
    EXPECT_TRUE(speed->speedExec());
    // The boost adds its 200 to both speeds: 500 becomes 700, and 1000 becomes 1200.
    EXPECT_FLOAT_EQ(movement->max_move_speed, 700);
    EXPECT_FLOAT_EQ(movement->dash_speed, 1200);
    EXPECT_TRUE(lines->isPlaying());
    EXPECT_EQ(status->text, "EXTRA SPEED!");
    game.seconds(0.6);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 12.0f);
    EXPECT_EQ(light->startColor(), (Color{1, 1, 0, 1}));
    // The boost's dark end colour is given with an alpha of 1; the 0.5 comes from the gradient's
    // last alpha key.
    EXPECT_EQ(dark->endColor(), (Color{0.5f, 0, 0, 0.5f})) << "the boost colours keep the trail's fade";
    ASSERT_EQ(smoke->colorOverLifetime.color.colorKeys.size(), 2u);
    EXPECT_EQ(smoke->colorOverLifetime.color.colorKeys[1].time, 0.9f);

    // 0.6 + 1.45 = 2.05 s, just past the 2 s boost. The speeds are back at once, while the camera
    // and colours still need their 0.5 s to ease back.
    game.seconds(1.45);
    EXPECT_FALSE(speed->speedExec()) << "the boost lasts speedTime";
    EXPECT_FLOAT_EQ(movement->max_move_speed, 500);
    EXPECT_FLOAT_EQ(movement->dash_speed, 1000);
    game.seconds(0.6);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 9.0f);
    EXPECT_EQ(light->startColor(), (Color{0, 0, 1, 1}));
    EXPECT_EQ(dark->endColor(), (Color{0, 0.5f, 0, 0.5f}));
    EXPECT_EQ(light->colorGradient.alphaKeys, twoKeys({}, {}).alphaKeys) << "and it still fades after it";
    // The smoke keeps exactly its first two keys, as they were, and its alpha keys.
    const Gradient& after = smoke->colorOverLifetime.color;
    ASSERT_EQ(after.colorKeys.size(), 2u);
    EXPECT_EQ(after.colorKeys[0], smokeBefore.colorKeys[0]);
    EXPECT_EQ(after.colorKeys[1], smokeBefore.colorKeys[1]);
    EXPECT_EQ(after.alphaKeys, smokeBefore.alphaKeys);
    EXPECT_TRUE(smoke->colorOverLifetime.enabled);
}

TEST_F(Boost, TwoBlocksInOneStepStartOneBoostAndALaterBlockDoesNotExtendIt) {
    Handle<Health> a = speedBlock(Vec3(5, 0, 0)), b = speedBlock(Vec3(5.2f, 0, 0));
    game.frames(1);
    // Halfway between the two blocks, so that one step brings both contacts.
    touch(Vec3(5.1f, 0, 0));
    // Two boosts on top of each other would give 900.
    EXPECT_FLOAT_EQ(movement->max_move_speed, 700) << "one boost";
    EXPECT_EQ(a->GetHP(), 0);
    EXPECT_EQ(b->GetHP(), 0);
    game.seconds(1.0);
    // Taken about 1 s into the boost. Had it extended the boost, the speed would last until about
    // 3 s, but the check after the next second finds it over.
    Handle<Health> c = speedBlock(Vec3(-5, 0, 0));
    game.frames(1);
    touch(Vec3(-5, 0, 0));
    EXPECT_EQ(c->GetHP(), 0) << "damaged during the boost too";
    EXPECT_FLOAT_EQ(movement->max_move_speed, 700);
    game.seconds(1.0);
    EXPECT_FALSE(speed->speedExec()) << "still over speedTime after the first block";
}

TEST_F(Boost, TheBoostDoesNotRunOutWhileTimeIsStopped) {
    speedBlock(Vec3(5, 0, 0));
    game.frames(1);
    touch(Vec3(5, 0, 0));
    game.engine.time().timeScale = 0.0f;
    // More than twice the length of the boost, yet with the time scale at 0 none of it counts. The
    // 2.1 s after time runs again is enough to end it.
    game.seconds(5.0);
    EXPECT_TRUE(speed->speedExec());
    game.engine.time().timeScale = 1.0f;
    game.seconds(2.1);
    EXPECT_FALSE(speed->speedExec());
}

TEST_F(Boost, OtherTagsChangeNothing) {
    auto& rock = game.scene().createObject("rock");
    rock.tag = "debrisBlock";
    rock.localPosition = Vec3(5, 0, 0);
    // A trigger like a speed block's, so the ship does meet it and only the tag differs.
    rock.addComponent<BoxCollider>().isTrigger = true;
    game.frames(1);
    touch(Vec3(5, 0, 0));
    EXPECT_FALSE(speed->speedExec());
    EXPECT_FLOAT_EQ(movement->max_move_speed, 500);
}

TEST_F(Boost, ABoostAndItsRestoreMakeNoHeapCallOnceOneHasRun) {
    speedBlock(Vec3(5, 0, 0));
    game.frames(1);
    touch(Vec3(5, 0, 0));
    // The first run may allocate, since it builds up the storage that later boosts reuse; only the
    // second one is measured.
    game.seconds(3.0);  // the first boost, its restore and the blocks' removal
    // The block is created and given its frame before counting starts, so that making it is not
    // charged to the boost.
    speedBlock(Vec3(-5, 0, 0));
    game.frames(1);

    testing_support::recordAllocationSites(true);
    const long long before = testing_support::allocationCount();
    touch(Vec3(-5, 0, 0));
    game.seconds(3.0);
    const long long calls = testing_support::allocationCount() - before;
    testing_support::recordAllocationSites(false);
    // The count must be zero only where sequence frames do not come from the heap; otherwise the
    // boost's own sequence would add to it.
    if (!testing_support::sequenceFramesFromHeap())  // the boost is a sequence
        EXPECT_EQ(calls, 0)
            << "the boost's record, its colour tweens and the smoke's gradient reuse their storage\n"
            << testing_support::describeAllocationSites(8);
    // And it was a whole boost, restored as the first one was.
    EXPECT_FALSE(speed->speedExec());
    // A boost that never started, or stopped halfway, could also pass the count, so the end state
    // is checked too.
    EXPECT_FLOAT_EQ(camera->orthographicSize, 9.0f);
    ASSERT_EQ(smoke->colorOverLifetime.color.colorKeys.size(), 2u);
    EXPECT_EQ(smoke->colorOverLifetime.color.colorKeys[1], smokeBefore.colorKeys[1]);
}
