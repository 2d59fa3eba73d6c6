// Drawing between physics steps: objects that move in steps are drawn part of the way along their
// last step by how far the frame is past it, while the game's rules read the stepped placement;
// objects that appear or jump are drawn where they are, and a follow camera keeps its target steady.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "platform/view/FollowCamera.h"
#include "platform/view/Rendering.h"
#include "support/TestGame.h"

using namespace platform;
using testing_support::TestGame;

namespace {

// Moves its object `speed` units a second along x and turns it `turnSpeed` degrees a second, in
// physics steps only.
struct StepMover final : Component {
    QUORVANE_COMPONENT(StepMover)
    float speed = 10.0f;
    float turnSpeed = 0.0f;
    void onPhysicsStep(float dt) override {
        object().localPosition.x += speed * dt;
        object().setRotation(angleAxis(turnSpeed * dt, Vec3(0, 0, 1)) * object().rotation());
    }
};

float turnOf(Quat q) {
    return glm::degrees(2.0f * std::atan2(q.z, q.w));
}

struct MoverScene {
    TestGame game;
    SceneObject* mover = nullptr;
    SpriteRenderer* sprite = nullptr;
    FollowCamera* camera = nullptr;

    MoverScene() {
        game.engine.input().setScreenSize(1600, 900);
        game.build([&](Scene& s) {
            camera = &s.createObject("vCam").addComponent<FollowCamera>();
            mover = &s.createObject("ship");
            sprite = &mover->addComponent<SpriteRenderer>();
            mover->addComponent<StepMover>();
            camera->followTarget = *mover;
        });
    }
};

}  // namespace

TEST(StepMotion, AtSixtyFramesAndFiftyStepsAMoverIsDrawnFurtherOnEveryFrameWhileItsRulesStayStepped) {
    MoverScene s;
    s.mover->findComponent<StepMover>()->turnSpeed = 30.0f;
    s.game.frames(3);
    int framesWithoutStep = 0;
    float lastDrawn = s.sprite->drawnPosition().x;
    float lastTurn = turnOf(s.sprite->drawnRotation());
    float lastStepped = s.mover->position().x;
    for (int frame = 0; frame < 60; ++frame) {
        s.game.frames(1);
        const float drawn = s.sprite->drawnPosition().x, stepped = s.mover->position().x;
        EXPECT_GT(drawn, lastDrawn + 0.1f) << "frame " << frame << ": 10 units a second is 0.167 a frame";
        EXPECT_GT(turnOf(s.sprite->drawnRotation()), lastTurn) << "frame " << frame;
        EXPECT_LE(drawn, stepped + 1e-4f) << "never ahead of the last step";
        EXPECT_GE(drawn, stepped - 0.2f - 1e-4f) << "at most one step (0.2 units) behind it";
        if (stepped == lastStepped) ++framesWithoutStep;
        lastDrawn = drawn;
        lastTurn = turnOf(s.sprite->drawnRotation());
        lastStepped = stepped;
    }
    EXPECT_EQ(framesWithoutStep, 10) << "one frame in six has no step; the rules see no move in it";
}

TEST(StepMotion, TheCameraFollowsWhereItsTargetIsDrawnSoTheTargetStaysStillOnScreen) {
    MoverScene s;
    s.game.frames(3);
    for (int frame = 0; frame < 30; ++frame) {
        s.game.frames(1);
        EXPECT_NEAR(s.camera->viewCenter().x, s.sprite->drawnPosition().x, 1e-4f) << "frame " << frame;
    }
}

namespace {

const TemplateRef kShot = Template::make("shot", [](SceneObject& root) {
    root.addComponent<SpriteRenderer>();
    root.addComponent<StepMover>().speed = 40.0f;  // 0.8 units a step
});

// At its `atStep`th physics step, puts a shot at x = -50: a new copy of the shot template, or the
// shot it has switched off, moved and switched on again, as a pool reuses its shots.
struct Jumper final : Component {
    QUORVANE_COMPONENT(Jumper)
    bool spawns = false;
    SceneObject* shot = nullptr;
    int atStep = 0;
    int steps = 0;
    void onPhysicsStep(float) override {
        if (++steps != atStep) return;
        if (spawns) {
            shot = &scene().copyOf(*kShot, Vec3(-50, 0, 0), identityRotation());
            return;
        }
        shot->setSwitchedOn(false);
        shot->localPosition = Vec3(-50, 0, 0);
        shot->setSwitchedOn(true);
    }
};

}  // namespace

TEST(StepMotion, ObjectsThatAppearOrAreReusedElsewhereAreDrawnWhereTheyAreWithoutSmearing) {
    for (const bool spawned : {true, false}) {
        SCOPED_TRACE(spawned ? "a copy made during a step" : "a pooled shot reused during a step");
        TestGame game;
        Jumper* jumper = nullptr;
        game.build([&](Scene& s) {
            jumper = &s.createObject("gun").addComponent<Jumper>();
            jumper->atStep = 7;
            jumper->spawns = spawned;
            if (!spawned) jumper->shot = &s.copyOf(*kShot);
        });
        while (jumper->steps < jumper->atStep) game.frames(1);
        ASSERT_TRUE(jumper->shot);
        const SpriteRenderer& sprite = *jumper->shot->findComponent<SpriteRenderer>();
        EXPECT_EQ(sprite.drawnPosition(), jumper->shot->position()) << "drawn where it was put";
        for (int frame = 0; frame < 10; ++frame) {
            game.frames(1);
            EXPECT_GE(sprite.drawnPosition().x, -50.0f) << "frame " << frame << ": never back towards x = 0";
            EXPECT_LE(sprite.drawnPosition().x, jumper->shot->position().x);
        }
        EXPECT_GT(sprite.drawnPosition().x, -50.0f + 5.0f) << "and it flies on, drawn smoothly";
    }
}

TEST(StepMotion, AStartingSceneIsDrawnWhereItsObjectsArePlaced) {
    MoverScene s;
    s.mover->localPosition = Vec3(3, 4, 0);
    EXPECT_EQ(s.game.engine.time().stepFraction, 0.0f);
    EXPECT_EQ(s.sprite->drawnPosition(), Vec3(3, 4, 0));
    s.game.frames(1);  // less than a step: no step yet, nothing to draw between
    EXPECT_EQ(s.sprite->drawnPosition(), Vec3(3, 4, 0));
}
