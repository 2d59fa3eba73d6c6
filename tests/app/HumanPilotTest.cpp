// The human pilot's limits, seen from outside as its input: it acts on what the screen showed a
// reaction time earlier, its hands change the controls at most 15 times a second, its aim errs by
// about 8 degrees, it dodges only a shot it has watched for a while, and a seed gives the same
// run every time. The expert pilot beside it shows what the same tactics do without the limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "autoplay/Autopilot.h"
#include "autoplay/HumanPilot.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiRect.h"
#include "platform/view/FollowCamera.h"
#include "platform/view/Rendering.h"
#include "support/TestGame.h"

using namespace platform;
using app::Autopilot;
using app::HumanPilot;
using testing_support::TestGame;

namespace {

constexpr int kFramesPerSecond = 60;

// What the pilot reads in a level, and nothing more: a camera on the field, the ship (facing up,
// at the centre), one enemy or shot, and the HUD's hit points.
struct PilotScene : ::testing::Test {
    TestGame game;
    SceneObject* ship = nullptr;
    SceneObject* thing = nullptr;

    void build(const char* shape, Vec2 at) {
        game.build([&](Scene& s) {
            SceneObject& camera = s.createObject("camera");
            camera.addComponent<FollowCamera>().orthographicSize = 9.0f;
            ship = &s.createObject("ship");
            ship->addComponent<SpriteRenderer>().shape = "ship";
            thing = &s.createObject(shape);
            thing->localPosition = Vec3(at, 0.0f);
            thing->addComponent<SpriteRenderer>().shape = shape;
            SceneObject& hp = s.createObject("hp");
            hp.addComponent<UiRect>();
            hp.addComponent<Text>().text = "HP: 100";
        });
        game.frames(1);
    }
    Input& input() { return game.engine.input(); }
    Vec2 stick() { return input().joystickSource(JoystickSource::Gamepad); }
    bool dashPressed() {
        for (const ActionEvent& e : input().actionEvents())
            if (e.action == InputAction::Dash && e.down) return true;
        return false;
    }
    /// The pilot sets the input for a frame, which then runs.
    void step(Autopilot& pilot) {
        pilot.beforeFrame(game.engine);
        game.frames(1);
    }
};

std::unique_ptr<Autopilot> pilotOf(bool human, std::uint32_t seed = 1) {
    if (human) return std::make_unique<HumanPilot>(seed);
    return std::make_unique<Autopilot>();
}

}  // namespace

TEST_F(PilotScene, ItActsOnWhatTheScreenShowedAReactionTimeEarlier) {
    // The enemy jumps from the right to the left of the ship; the stick follows it over at once
    // for the expert, and for the human once 250 ms have passed, at its hands' next moment.
    struct Case {
        bool human;
        int earliest, latest;  // frames after the jump
    };
    for (const Case c : {Case{false, 0, 0}, Case{true, 15, 15 + 4}}) {
        SCOPED_TRACE(c.human ? "human" : "expert");
        build("enemy", {6.0f, 4.0f});
        auto pilot = pilotOf(c.human);
        for (int i = 0; i < kFramesPerSecond; ++i) step(*pilot);
        ASSERT_GT(stick().x, 0.0f) << "steering for the enemy on the right";
        thing->setPosition(Vec3(-6.0f, 4.0f, 0.0f));
        int turned = -1;
        for (int frame = 0; frame < kFramesPerSecond && turned < 0; ++frame) {
            pilot->beforeFrame(game.engine);
            if (stick().x < 0.0f) turned = frame;
            game.frames(1);
        }
        EXPECT_GE(turned, c.earliest);
        EXPECT_LE(turned, c.latest);
    }
}

TEST_F(PilotScene, ItsHandsChangeTheControlsAtMostFifteenTimesASecond) {
    build("enemy", {7.0f, 0.0f});
    HumanPilot pilot(5);
    Vec2 lastStick = stick();
    bool lastFire = input().isActionHeld(InputAction::Fire);
    std::vector<int> changes;
    for (int frame = 0; frame < 3 * kFramesPerSecond; ++frame) {
        // The enemy circles the ship, so that the pilot wants a new stick on every frame.
        const float a = static_cast<float>(frame) * 0.05f;
        thing->setPosition(Vec3(7.0f * std::cos(a), 7.0f * std::sin(a), 0.0f));
        pilot.beforeFrame(game.engine);
        const bool fire = input().isActionHeld(InputAction::Fire);
        if (stick() != lastStick || fire != lastFire) changes.push_back(frame);
        lastStick = stick();
        lastFire = fire;
        game.frames(1);
    }
    ASSERT_GE(changes.size(), 20u) << "it does steer";
    EXPECT_LE(changes.size(), 3u * 15u + 1u);
    for (std::size_t i = 1; i < changes.size(); ++i)
        EXPECT_GE(changes[i] - changes[i - 1], 4) << "a fifteenth of a second apart, at frame " << changes[i];
}

TEST_F(PilotScene, ItDodgesOnlyAShotItHasWatchedForAWhile) {
    // A shot flies straight at the ship from below. At the shots' own speed from 14 units away it
    // arrives before the human has made it out; one that creeps in from close by it dodges (a
    // dash), but only once it has been on the screen for a reaction time twice over: 250 ms late,
    // then watched for 250 ms. The expert dashes at once.
    struct Case {
        bool human;
        float from, speed;  // units below the ship, units per second
        int dashesFrom;     // the first frame that may dash; -1: none may
        int dashesBy;
    };
    for (const Case c : {Case{false, 14.0f, 40.0f, 0, 20}, Case{true, 14.0f, 40.0f, -1, -1},
                         Case{false, 4.5f, 1.0f, 0, 1}, Case{true, 4.5f, 1.0f, 30, 38}}) {
        SCOPED_TRACE(std::string(c.human ? "human" : "expert") + ", speed " + std::to_string(c.speed));
        build("bullet", {0.0f, -c.from});
        auto pilot = pilotOf(c.human);
        int dashed = -1;
        for (int frame = 0; frame < 2 * kFramesPerSecond && dashed < 0; ++frame) {
            const float y = -c.from + c.speed * static_cast<float>(frame) / kFramesPerSecond;
            if (y > -0.5f) break;  // it has reached the ship
            thing->setPosition(Vec3(0.0f, y, 0.0f));
            pilot->beforeFrame(game.engine);
            if (dashPressed()) dashed = frame;
            game.frames(1);
        }
        if (c.dashesFrom < 0) {
            EXPECT_EQ(dashed, -1) << "no dash";
        } else {
            EXPECT_GE(dashed, c.dashesFrom) << "a dash, and not too soon";
            EXPECT_LE(dashed, c.dashesBy);
        }
    }
}

TEST_F(PilotScene, ItsAimErrsByAboutEightDegreesTheSameWayForTheSameSeed) {
    // The enemy stands still to the right, within the range where the pilot steers straight at
    // it: where the stick points, against where the enemy is, is the pilot's aim error.
    auto run = [&](std::uint32_t seed) {
        build("enemy", {7.0f, 0.0f});
        HumanPilot pilot(seed);
        std::vector<Vec2> sticks;
        for (int frame = 0; frame < 600 * 4; ++frame) {
            pilot.beforeFrame(game.engine);
            if (frame >= kFramesPerSecond && frame % 4 == 0) sticks.push_back(stick());
            game.frames(1);
        }
        return sticks;
    };
    const std::vector<Vec2> a = run(3);
    EXPECT_EQ(a, run(3)) << "the same seed, the same input";
    EXPECT_NE(a, run(4)) << "another seed, another run";
    double sum = 0.0, squares = 0.0;
    for (Vec2 s : a) {
        const double degrees = std::atan2(s.y, s.x) * 180.0 / 3.14159265358979;
        sum += degrees;
        squares += degrees * degrees;
    }
    const double mean = sum / static_cast<double>(a.size());
    const double spread = std::sqrt(squares / static_cast<double>(a.size()) - mean * mean);
    EXPECT_NEAR(spread, 8.0, 1.5) << "the spread of its aim, in degrees";
    EXPECT_NEAR(mean, 0.0, 2.0) << "no side it favours";
}
