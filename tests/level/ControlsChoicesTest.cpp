// The shipped level played with the controls the player chose in the settings: a floating or
// fixed stick and its dead zone through a finger on the screen, the left-handed layout, larger
// and fainter controls, and what the player feels (vibration) and sees (screen shake).
#include <gtest/gtest.h>

#include "level/LevelScene.h"
#include "platform/core/Haptics.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiRect.h"
#include "platform/view/FollowCamera.h"
#include "save/ControlsManager.h"
#include "shared/Health.h"
#include "shared/PlayerShip.h"

using namespace platform;
using game::ControlsManager;

namespace {

constexpr const char* kStick = "Level/Canvas/GameControls/StickArea";
constexpr const char* kBase = "Level/Canvas/GameControls/Joystick";
constexpr const char* kFire = "Level/Canvas/GameControls/Fire";
constexpr const char* kDash = "Level/Canvas/GameControls/Dash";
constexpr const char* kPause = "Level/Canvas/GameControls/Pause";

struct ControlsChoices : ::testing::Test, level_test::LevelScene {
    ControlsChoices() { game.engine.input().setScreenSize(2340, 1080); }

    /// Opens Level1 and plays past its dialogue, to where the controls work.
    void fly() {
        open("Level1");
        game.seconds(11.0);
        ASSERT_TRUE(get<Joystick>(kStick).isInteractable());
    }
    Vec2 at(const char* path) { return scene().system<platform::UiSystem>().screenCenter(object(path)); }
    Rect box(const char* path) { return scene().system<platform::UiSystem>().screenRect(get<UiRect>(path)); }
    Joystick& stick() { return get<Joystick>(kStick); }
    /// A finger lands at `from`, slides by `by` pixels and stays down.
    void thumb(Vec2 from, Vec2 by) {
        game.engine.input().pointerDown(7, from);
        game.frames(1);
        game.engine.input().pointerMove(7, from + by);
        game.frames(1);
    }
    void lift() {
        game.engine.input().pointerUp(7, Vec2(0.0f));
        game.frames(1);
    }
};

}  // namespace

TEST_F(ControlsChoices, AFloatingStickSpringsToTheThumbAndAFixedOneAnswersOnItsRingOnly) {
    const Vec2 open(700.0f, 500.0f);  // in the stick's area, well away from its ring
    fly();
    const Vec2 home = at(kBase);
    thumb(open, {60.0f, 0.0f});
    EXPECT_FALSE(stick().isHeld()) << "a fixed stick: the thumb missed the ring";
    lift();

    ControlsManager::choices().floatingStick = true;
    fly();
    thumb(open, {75.0f, 0.0f});  // half the radius of 150 units, one pixel a unit on this screen
    EXPECT_TRUE(stick().isHeld());
    EXPECT_EQ(at(kBase), open) << "the ring comes to the thumb";
    EXPECT_NEAR(stick().horizontal(), 0.5f, 1e-4f);
    lift();
    EXPECT_EQ(at(kBase), home) << "and goes home when it lifts";

    // The right half of the screen is the buttons': a thumb there does not take the stick.
    thumb({1500.0f, 500.0f}, {50.0f, 0.0f});
    EXPECT_FALSE(stick().isHeld());
    lift();
}

TEST_F(ControlsChoices, ADeadZoneKeepsASmallPullFromTurningTheShip) {
    ControlsManager::choices().deadZoneStep = 2;  // a fifth of the radius
    fly();
    thumb(at(kBase), {25.0f, 0.0f});
    EXPECT_EQ(stick().direction(), Vec2(0.0f));
    game.engine.input().pointerMove(7, at(kBase) + Vec2(90.0f, 0.0f));
    game.frames(1);
    EXPECT_NEAR(stick().horizontal(), 0.5f, 1e-4f);
}

TEST_F(ControlsChoices, LeftHandedTheStickIsOnTheRightAndFireAndDashOnTheLeft) {
    fly();
    const Vec2 fire = at(kFire), dash = at(kDash), base = at(kBase), pause = at(kPause);
    ControlsManager::choices().leftHanded = true;
    fly();
    EXPECT_EQ(at(kBase), Vec2(2340.0f - base.x, base.y));
    EXPECT_EQ(at(kFire), Vec2(2340.0f - fire.x, fire.y));
    EXPECT_EQ(at(kDash), Vec2(2340.0f - dash.x, dash.y));
    EXPECT_EQ(at(kPause), pause) << "the pause button stays at the top right";
    thumb(at(kBase), {0.0f, -75.0f});
    EXPECT_NEAR(stick().vertical(), 0.5f, 1e-4f);
    game.engine.input().pointerDown(8, at(kFire));
    game.frames(1);
    EXPECT_TRUE(get<Button>(kFire).isPressed()) << "a second thumb fires on the left";
}

TEST_F(ControlsChoices, TheStickAndButtonsGrowAndFadeAsChosenAndThePauseButtonStays) {
    fly();
    const Rect fire = box(kFire), base = box(kBase), pause = box(kPause);
    const float fireAlpha = get<Image>(kFire).color.a;
    const struct {
        int sizeStep, opacityStep;
        float size, opacity;
    } cases[] = {{0, 0, 0.8f, 0.4f}, {3, 2, 1.4f, 0.8f}};
    for (const auto& c : cases) {
        SCOPED_TRACE("size step " + std::to_string(c.sizeStep));
        ControlsManager::choices().sizeStep = c.sizeStep;
        ControlsManager::choices().opacityStep = c.opacityStep;
        fly();
        EXPECT_NEAR(box(kFire).width(), fire.width() * c.size, 0.01f);
        EXPECT_NEAR(box(kBase).width(), base.width() * c.size, 0.01f);
        EXPECT_NEAR(box(kFire).max().x, 2340.0f - (2340.0f - fire.max().x) * c.size, 0.01f)
            << "its margin grows with it, so that nothing overlaps";
        EXPECT_EQ(box(kPause).width(), pause.width());
        EXPECT_NEAR(get<Image>(kFire).color.a, fireAlpha * c.opacity, 1e-5f);
        thumb(at(kBase), {75.0f * c.size, 0.0f});  // half the grown radius
        EXPECT_NEAR(stick().horizontal(), 0.5f, 1e-4f);
        lift();
    }
}

TEST_F(ControlsChoices, TheShipsHitsDashAndDeathAreFeltWhileVibrationIsOn) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "vibration on" : "vibration off");
        ControlsManager::choices().vibration = on;
        fly();
        Haptics& haptics = game.engine.haptics();
        haptics.take();
        tap(kDash);
        EXPECT_EQ(haptics.take().has_value(), on) << "dash";
        auto& health = *game::PlayerShip::current->findComponent<game::Health>();
        health.Damage(10);
        EXPECT_EQ(haptics.take().has_value(), on) << "hit";
        health.Damage(100);
        const auto death = haptics.take();
        EXPECT_EQ(death.has_value(), on) << "death";
        if (death) EXPECT_EQ(death->strength, 1.0f);
    }
}

TEST_F(ControlsChoices, WithScreenShakeOffTheShipsDeathLeavesTheViewStill) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "shake on" : "shake off");
        ControlsManager::choices().screenShake = on;
        fly();
        game::PlayerShip::current->findComponent<game::Health>()->Damage(100);
        game.frames(1);
        EXPECT_EQ(get<FollowCamera>("Level/Camera").noise.amplitudeGain, on ? 2.0f : 0.0f);
    }
}
