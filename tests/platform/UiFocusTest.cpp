// The focus that keys and a gamepad move between buttons and toggles, and what "confirm" presses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestHelpers.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UiControls.h"

namespace {

using namespace platform;
using testing_support::TestGame;
using ui_test::element;
using ui_test::tap;

// A menu of three buttons in a column and one to the right of the middle one:
//   Top
//   Middle   Side
//   Bottom
class UiFocus : public ::testing::Test {
  protected:
    // Builds the menu with positions as centres and y growing upwards. The order of the list is
    // also the order in objects, so the tests reach Top, Middle, Side and Bottom as 0 to 3.
    void SetUp() override {
        game.build([&](Scene& s) {
            for (const auto& [name, at] :
                 {std::pair{"Top", Vec2(600, 800)}, std::pair{"Middle", Vec2(600, 600)},
                  std::pair{"Side", Vec2(1200, 600)}, std::pair{"Bottom", Vec2(600, 400)}}) {
                SceneObject& o = element(s, name, at, {300, 100});
                o.addComponent<Button>().addClickListener(
                    [this, n = std::string(name)] { clicks.push_back(n); });
                objects.push_back(&o);
            }
        });
    }

    /// Pushes the keys in `direction` for a frame, then lets go for a frame.
    void push(Vec2 direction) {
        // The input holds a source's direction until it is set again, so the push needs the zero
        // that follows. Without it, a second push the same way would count as one long push and
        // move nothing.
        game.engine.input().setJoystickSource(JoystickSource::Keys, direction);
        game.frames(1);
        game.engine.input().setJoystickSource(JoystickSource::Keys, Vec2(0.0f));
        game.frames(1);
    }
    void confirm() {
        // Down and up both arrive before the frame, so a confirm has to work even when the key is
        // no longer held as the frame runs.
        game.engine.input().actionDown(InputAction::Confirm);
        game.engine.input().actionUp(InputAction::Confirm);
        game.frames(1);
    }
    // Returns the name of the focused control's object, or an empty string when no focus shows.
    std::string focused() {
        UiControl* c = game.scene().system<platform::UiSystem>().focusedControl();
        return c ? c->object().name : "";
    }

    TestGame game;
    std::vector<SceneObject*> objects;
    std::vector<std::string> clicks;
};

TEST_F(UiFocus, ArrowsMoveTheFocusToTheNearestControlInTheirDirection) {
    EXPECT_EQ(focused(), "") << "no focus shows before a key is used";
    push({0, -1});
    EXPECT_EQ(focused(), "Top") << "the first push shows the focus top left";
    struct Step {
        Vec2 direction;
        const char* expected;
    };
    // Each step starts from where the last one ended. Pushing right from Side or down from Bottom
    // finds no control there, so the focus stays and does not wrap round. The slanted push (0.3,
    // 0.9) is mostly upwards and goes from Bottom to Middle.
    for (const Step& step : {Step{{0, -1}, "Middle"}, Step{{1, 0}, "Side"}, Step{{1, 0}, "Side"},
                             Step{{-1, 0}, "Middle"}, Step{{0, -1}, "Bottom"}, Step{{0, -1}, "Bottom"},
                             Step{{0.3f, 0.9f}, "Middle"}, Step{{0, 1}, "Top"}}) {
        push(step.direction);
        EXPECT_EQ(focused(), step.expected) << step.direction.x << ", " << step.direction.y;
    }
    EXPECT_TRUE(clicks.empty()) << "moving the focus presses nothing";
}

// The full push is held for ten frames and still ends on Middle. Were it counted anew each frame,
// the focus would have run on to Bottom.
TEST_F(UiFocus, AHeldPushMovesOnceAndASmallOneNotAtAll) {
    push({0, -1});
    game.engine.input().setJoystickSource(JoystickSource::Gamepad, {0, -0.3f});
    game.frames(3);
    EXPECT_EQ(focused(), "Top") << "a stick inside its dead zone moves nothing";
    game.engine.input().setJoystickSource(JoystickSource::Gamepad, {0, -1});
    game.frames(10);
    EXPECT_EQ(focused(), "Middle");
}

TEST_F(UiFocus, AKeyTappedFasterThanAFrameStillMovesTheFocus) {
    push({0, -1});
    // The source is back at zero when the frame runs, so reading only its latest state would miss
    // both taps. Each push has to be remembered as it arrives: Top to Middle, then Middle to
    // Bottom.
    game.engine.input().setJoystickSource(JoystickSource::Keys, {0, -1});
    game.engine.input().setJoystickSource(JoystickSource::Keys, Vec2(0.0f));
    game.engine.input().setJoystickSource(JoystickSource::Keys, {0, -1});
    game.engine.input().setJoystickSource(JoystickSource::Keys, Vec2(0.0f));
    game.frames(1);
    EXPECT_EQ(focused(), "Bottom") << "two taps within one frame move twice";
}

// With no focus showing, the first confirm only brings it up on Top and clicks nothing, so a
// player sees what would be pressed before pressing it.
TEST_F(UiFocus, ConfirmShowsTheFocusFirstThenPressesTheFocusedControl) {
    confirm();
    EXPECT_EQ(focused(), "Top");
    EXPECT_TRUE(clicks.empty());
    push({0, -1});
    confirm();
    EXPECT_EQ(clicks, (std::vector<std::string>{"Middle"}));
}

TEST_F(UiFocus, APointerPressHidesTheFocusAndConfirmThenGoesToItsOwnControl) {
    // Gives Bottom the confirm action as its own. While a focus shows, confirm presses the focused
    // control; after the tap on Side has hidden the focus, the same key reaches Bottom.
    objects[3]->findComponent<Button>()->action = InputAction::Confirm;
    push({0, -1});
    tap(game, *objects[2]);
    EXPECT_EQ(focused(), "");
    confirm();
    EXPECT_EQ(clicks, (std::vector<std::string>{"Side", "Bottom"}));
}

// Covers both ways to lose the focus: Top is skipped from the start, so the first push shows
// Middle, and switching Middle off sends the focus on to Side within one frame, without another
// push.
TEST_F(UiFocus, TheFocusLeavesAControlThatIsHiddenOrNotFocusable) {
    objects[0]->findComponent<Button>()->focusable = false;
    push({0, -1});
    EXPECT_EQ(focused(), "Middle") << "a control that is not focusable never gets the focus";
    objects[1]->setSwitchedOn(false);
    game.frames(1);
    EXPECT_EQ(focused(), "Side") << "its panel closed: the focus goes to what is left";
}

TEST_F(UiFocus, TheFocusShowsOnANewSceneWhenKeysWereInUse) {
    push({0, -1});
    // Replaces the scene after the keys were used, and the focus must show without a new push. The
    // pointers in objects belong to the earlier scene, so they are not used from here on.
    game.build([&](Scene& s) { element(s, "Next", {900, 500}, {300, 100}).addComponent<Button>(); });
    game.frames(1);
    EXPECT_EQ(focused(), "Next");
}

// Follows one direction source through three takers: the joystick while it is interactable, then
// the page binding for a push to the right, and the focus only for what those two leave.
TEST(UiFocusRules, KeysStayWithAnInteractableJoystickAndThePageKeys) {
    TestGame game;
    Joystick* stick = nullptr;
    ActionBinding* pages = nullptr;
    game.build([&](Scene& s) {
        element(s, "Left", {400, 500}, {200, 100}).addComponent<Button>();
        element(s, "Right", {1000, 500}, {200, 100}).addComponent<Button>();
        stick = &element(s, "Stick", {200, 200}, {200, 200}).addComponent<Joystick>();
        pages = &s.createObject("Pages").addComponent<ActionBinding>();
        pages->action = InputAction::PageRight;
    });
    auto focused = [&] {
        UiControl* c = game.scene().system<platform::UiSystem>().focusedControl();
        return c ? c->object().name : "";
    };
    game.engine.input().setJoystickSource(JoystickSource::Keys, {0, 1});
    game.frames(1);
    EXPECT_EQ(focused(), "") << "the keys steer the ship";

    stick->interactable = false;
    // Returns the keys to zero for a frame, so that the same direction set next counts as a new
    // push.
    game.engine.input().setJoystickSource(JoystickSource::Keys, {0, 0});
    game.frames(1);
    game.engine.input().setJoystickSource(JoystickSource::Keys, {0, 1});
    game.frames(1);
    EXPECT_EQ(focused(), "Left");
    // No frame runs before the check, so whether a focus shows has to follow the joystick's state
    // at the moment it is asked for.
    stick->interactable = true;
    EXPECT_EQ(focused(), "") << "back in flight, no focus shows and Enter presses nothing";
    stick->interactable = false;
    game.engine.input().setJoystickSource(JoystickSource::Keys, {1, 0});
    game.frames(1);
    EXPECT_EQ(focused(), "Left") << "right turns the page, not the focus";
    // With the binding disabled nothing else takes a push to the right, so after a frame at zero
    // the same push moves the focus from Left to Right.
    pages->setEnabled(false);
    game.engine.input().setJoystickSource(JoystickSource::Keys, {0, 0});
    game.frames(1);
    game.engine.input().setJoystickSource(JoystickSource::Keys, {1, 0});
    game.frames(1);
    EXPECT_EQ(focused(), "Right");
}

// The joystick and the binding sit higher and further left than the toggle, so they would be
// chosen first if every control counted. The second upward push also has the binding above it and
// must still stay on the toggle.
TEST(UiFocusRules, OnlyButtonsAndTogglesTakeTheFocus) {
    TestGame game;
    game.build([&](Scene& s) {
        // The other controls stand nearer the top left, where the focus first shows.
        element(s, "Stick", {150, 950}, {200, 200}).addComponent<Joystick>().followsSources = false;
        element(s, "Binding", {500, 950}, {200, 100}).addComponent<ActionBinding>().action =
            InputAction::Back;
        element(s, "Toggle", {600, 600}, {200, 100}).addComponent<Toggle>();
        element(s, "Button", {600, 300}, {200, 100}).addComponent<Button>();
    });
    auto focused = [&] {
        UiControl* c = game.scene().system<platform::UiSystem>().focusedControl();
        return c ? c->object().name : "";
    };
    auto push = [&](Vec2 direction) {
        game.engine.input().setJoystickSource(JoystickSource::Keys, direction);
        game.frames(1);
        game.engine.input().setJoystickSource(JoystickSource::Keys, Vec2(0.0f));
        game.frames(1);
    };
    push({0, 1});
    EXPECT_EQ(focused(), "Toggle");
    push({0, 1});
    EXPECT_EQ(focused(), "Toggle") << "nothing above it takes the focus";
    push({0, -1});
    EXPECT_EQ(focused(), "Button");
}

}  // namespace
