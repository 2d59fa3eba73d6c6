// Pointer and action routing: clicks, blocking groups, toggles, the joystick, several pointers
// at once, drag ends and named actions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "UiTestHelpers.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/PanelGroup.h"
#include "platform/ui/UiControls.h"

namespace {

using namespace platform;
using testing_support::TestGame;
using ui_test::element;
using ui_test::press;
using ui_test::release;
using ui_test::screenAt;
using ui_test::tap;

// Collects what the buttons report in one list, so a test compares the order of events across
// several buttons and not just how often each one fired.
class UiInput : public ::testing::Test {
  protected:
    // Adds a button whose three listeners write the label and the event. A pointer gives press,
    // release, click, while a named action gives press, click, release, so expected lists differ
    // by how the button was worked.
    Button& button(SceneObject& o, std::string label) {
        auto& b = o.addComponent<Button>();
        b.addClickListener([this, label] { events.push_back(label + " click"); });
        b.addPressListener([this, label] { events.push_back(label + " press"); });
        b.addReleaseListener([this, label] { events.push_back(label + " release"); });
        return b;
    }

    TestGame game;
    std::vector<std::string> events;
};

TEST_F(UiInput, PressAndReleaseOverAButtonClicksIt) {
    SceneObject* o = nullptr;
    game.build([&](Scene& s) {
        o = &element(s, "Play", {500, 500}, {200, 100});
        button(*o, "play");
    });
    // The press is reported before the pointer comes up, and the click only after the release,
    // since where the pointer is lifted decides whether there is a click.
    press(game, 0, *o);
    EXPECT_EQ(events, (std::vector<std::string>{"play press"}));
    release(game, 0, *o);
    EXPECT_EQ(events, (std::vector<std::string>{"play press", "play release", "play click"}));
}

TEST_F(UiInput, ReleasingAwayFromTheButtonDoesNotClick) {
    SceneObject* o = nullptr;
    game.build([&](Scene& s) {
        o = &element(s, "Play", {500, 500}, {200, 100});
        button(*o, "play");
    });
    press(game, 0, *o);
    // The button spans 400 to 600 across and 450 to 550 up, so (900, 900) is well outside. The
    // button still reports its release, but no click.
    game.engine.input().pointerUp(0, screenAt({900, 900}));
    game.frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"play press", "play release"}));
}

TEST_F(UiInput, ANonInteractableButtonIgnoresThePressAndStillStopsIt) {
    SceneObject* top = nullptr;
    Button* locked = nullptr;
    game.build([&](Scene& s) {
        // Lies beneath the locked button and is larger. If the locked button let the press
        // through, this one would report it and the list would not stay empty.
        button(element(s, "Below", {500, 500}, {400, 400}), "below");
        top = &element(s, "Locked", {500, 500}, {200, 100});
        locked = &button(*top, "locked");
    });
    locked->interactable = false;
    tap(game, *top);
    locked->click();  // called from code: refused the same way
    EXPECT_TRUE(events.empty());

    locked->interactable = true;
    tap(game, *top);
    EXPECT_EQ(events, (std::vector<std::string>{"locked press", "locked release", "locked click"}));
}

TEST_F(UiInput, ANonInteractableGroupSilencesEveryButtonInside) {
    SceneObject* o = nullptr;
    PanelGroup* controls = nullptr;
    game.build([&](Scene& s) {
        SceneObject& group = element(s, "GameControls", {960, 540}, {1920, 1080});
        controls = &group.addComponent<PanelGroup>();
        o = &element(s, "Dash", {300, 300}, {100, 100}, &group);
        button(*o, "dash");
    });
    // Only the group is switched to not interactable; the button's own setting is untouched, so
    // the button has to take the state of the group around it into account.
    controls->interactable = false;
    tap(game, *o);
    EXPECT_TRUE(events.empty());
}

// Two rules decide who is on top: a child lies above its parent, and an element created later lies
// above an earlier one. Both taps land where two buttons overlap, and the lower button must report
// nothing.
TEST_F(UiInput, TheTopMostElementTakesThePress) {
    SceneObject* later = nullptr;
    SceneObject* child = nullptr;
    game.build([&](Scene& s) {
        SceneObject& parent = element(s, "Parent", {500, 500}, {400, 400});
        button(parent, "parent");
        child = &element(s, "Child", {200, 200}, {100, 100}, &parent);  // parent's bottom left is (300, 300)
        button(*child, "child");
        later = &element(s, "Later", {800, 500}, {400, 400});  // overlaps the parent's right half
        button(*later, "later");
    });
    tap(game, *child);
    // The parent spans 300 to 700 across and the later element 600 to 1000, so x = 650 is inside
    // both and goes to the later one.
    game.engine.input().pointerDown(1, screenAt({650, 500}));
    game.engine.input().pointerUp(1, screenAt({650, 500}));
    game.frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"child press", "child release", "child click", "later press",
                                                "later release", "later click"}));
}

TEST_F(UiInput, AGroupThatBlocksInputCatchesThePressLikeTheFader) {
    SceneObject* playButton = nullptr;
    PanelGroup* fader = nullptr;
    game.build([&](Scene& s) {
        playButton = &element(s, "Play", {500, 500}, {200, 100});
        button(*playButton, "play");
        SceneObject& f = element(s, "Fader", {960, 540}, {1920, 1080});
        f.addComponent<Image>().color = Color{0, 0, 0, 1};
        // The group is left with its default settings, and the first tap below is caught, so a new
        // PanelGroup blocks input until told otherwise.
        fader = &f.addComponent<PanelGroup>();
    });
    tap(game, *playButton);
    EXPECT_TRUE(events.empty()) << "the full-screen group on top caught the press";

    fader->blocksInput = false;  // faded in: presses pass through to the scene
    tap(game, *playButton);
    EXPECT_EQ(events.back(), "play click");
}

// Follows the checkmark along with the listener: the mark changes with every change of state,
// while the listener is skipped when the state stays the same or when the caller asks for no
// notice.
TEST_F(UiInput, ToggleNotifiesOnlyWhenItsStateChanges) {
    Toggle* toggle = nullptr;
    SceneObject* mark = nullptr;
    SceneObject* o = nullptr;
    game.build([&](Scene& s) {
        o = &element(s, "Music", {500, 500}, {100, 100});
        toggle = &o->addComponent<Toggle>();
        mark = &s.createObject("Check", o);
        toggle->checkmark = mark;
    });
    std::vector<bool> changes;
    toggle->addChangeListener([&](bool on) { changes.push_back(on); });
    ASSERT_TRUE(toggle->isOn());

    toggle->setIsOn(true);  // no change
    EXPECT_TRUE(changes.empty());
    toggle->setIsOn(false);
    EXPECT_EQ(changes, (std::vector<bool>{false}));
    EXPECT_FALSE(mark->isSwitchedOn());
    // Changes the state and the mark but leaves the list at one entry. The toggle is on again, so
    // the tap that follows turns it off and adds the second false.
    toggle->setIsOnWithoutNotify(true);
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_TRUE(mark->isSwitchedOn());

    tap(game, *o);  // a click flips it
    EXPECT_EQ(changes, (std::vector<bool>{false, false}));
    EXPECT_FALSE(toggle->isOn());
}

// The direction is the pull from the centre divided by the radius, so 50 units to the right with a
// radius of 100 gives 0.5. Pulls longer than the radius are cut to length 1 and keep their
// direction.
TEST_F(UiInput, JoystickPointsAtTheHeldPointerAndRestsAtZero) {
    Joystick* stick = nullptr;
    game.build([&](Scene& s) {
        stick = &element(s, "Joystick", {300, 300}, {300, 300}).addComponent<Joystick>();
        stick->radius = 100.0f;
    });
    Input& input = game.engine.input();
    EXPECT_EQ(stick->direction(), Vec2(0.0f));

    input.pointerDown(3, screenAt({350, 300}));
    game.frames(1);
    EXPECT_TRUE(stick->isHeld());
    EXPECT_EQ(stick->direction(), Vec2(0.5f, 0.0f));

    input.pointerMove(3, screenAt({300, 100}));  // 200 below the centre: clamped to length 1
    game.frames(1);
    EXPECT_EQ(stick->direction(), Vec2(0.0f, -1.0f));

    // The pointer was pressed inside the stick's area, and that decides who owns it: wherever it
    // moves afterwards, it steers until it is lifted.
    input.pointerMove(3, screenAt({1000, 1000}));  // far outside its area: still held
    game.frames(1);
    EXPECT_NEAR(glm::length(stick->direction()), 1.0f, 1e-6f);

    input.pointerUp(3, screenAt({1000, 1000}));
    game.frames(1);
    EXPECT_FALSE(stick->isHeld());
    EXPECT_EQ(stick->direction(), Vec2(0.0f));
}

// A stick whose area is the lower left quarter of the screen and whose base, a ring of radius 100
// at (300, 300), carries the knob.
struct StickInAnArea {
    Joystick* stick = nullptr;
    UiRect* base = nullptr;
    UiRect* knob = nullptr;

    // Builds a new scene in the game it is given, so a test can make one stick after another. Lift
    // the pointers of one stick before building the next, as the tests do, since the same input
    // serves both.
    explicit StickInAnArea(TestGame& game, bool floating, float deadZone = 0.0f) {
        game.build([&](Scene& s) {
            // Centred at (480, 270) with size 960 by 540, the area begins at the screen's lower
            // left corner, so the base's offset within it is also its place on the screen.
            SceneObject& area = element(s, "Area", {480, 270}, {960, 540});
            SceneObject& ring = element(s, "Base", {300, 300}, {200, 200}, &area);
            knob = element(s, "Knob", {0, 0}, {80, 80}, &ring).findComponent<UiRect>();
            base = ring.findComponent<UiRect>();
            stick = &area.addComponent<Joystick>();
            stick->radius = 100.0f;
            stick->base = &ring;
            stick->handle = &knob->object();
            stick->floating = floating;
            stick->deadZone = deadZone;
        });
    }
};

TEST_F(UiInput, AFixedStickAnswersOnItsBaseAndAFloatingOneWhereverTheThumbLandsInItsArea) {
    {
        StickInAnArea fixed(game, false);
        Input& input = game.engine.input();
        // The base covers 200 to 400 across, so x = 700 is inside the area but off the ring, and a
        // fixed stick leaves it alone.
        input.pointerDown(1, screenAt({700, 300}));  // in the area, off the base
        game.frames(1);
        EXPECT_FALSE(fixed.stick->isHeld());
        input.pointerUp(1, screenAt({700, 300}));
        input.pointerDown(2, screenAt({350, 300}));
        game.frames(1);
        EXPECT_TRUE(fixed.stick->isHeld());
        EXPECT_EQ(fixed.stick->direction(), Vec2(0.5f, 0.0f));
        // The offset is checked while the stick is held and pulled, as that is when a floating
        // base would have moved.
        EXPECT_EQ(fixed.base->offset, Vec2(300.0f, 300.0f)) << "a fixed base stays";
        input.pointerUp(2, screenAt({350, 300}));
        game.frames(1);
    }
    StickInAnArea floating(game, true);
    Input& input = game.engine.input();
    // The base moves its centre under the thumb, so the pull starts at zero instead of jumping by
    // the distance from the old centre.
    input.pointerDown(1, screenAt({700, 250}));
    game.frames(1);
    ASSERT_TRUE(floating.stick->isHeld());
    EXPECT_EQ(floating.base->rect().center(), Vec2(700.0f, 250.0f)) << "the base springs to the thumb";
    EXPECT_EQ(floating.stick->direction(), Vec2(0.0f)) << "and steers from there";
    // Moves 50 units down from where the base now is: 50 / 100 gives -0.5, and the knob's offset
    // shows the same pull in units.
    input.pointerMove(1, screenAt({700, 200}));
    game.frames(1);
    EXPECT_EQ(floating.stick->direction(), Vec2(0.0f, -0.5f));
    EXPECT_EQ(floating.knob->offset, Vec2(0.0f, -50.0f));
    input.pointerUp(1, screenAt({700, 200}));
    game.frames(1);
    EXPECT_EQ(floating.base->offset, Vec2(300.0f, 300.0f)) << "back home when the thumb lifts";
    EXPECT_EQ(floating.stick->direction(), Vec2(0.0f));

    // Near the area's corner the base stops where it still fits whole, and the pull counts from there.
    input.pointerDown(1, screenAt({20, 1000}));  // above the area: nothing
    game.frames(1);
    EXPECT_FALSE(floating.stick->isHeld());
    input.pointerUp(1, screenAt({20, 1000}));
    // The base has a radius of 100, so its centre stops at (100, 100) to stay inside the area. The
    // thumb at (60, 20) is then 40 to the left and 80 below it, which gives (-0.4, -0.8) at once.
    input.pointerDown(2, screenAt({60, 20}));
    game.frames(1);
    EXPECT_EQ(floating.base->rect().center(), Vec2(100.0f, 100.0f));
    EXPECT_EQ(floating.stick->direction(), Vec2(-0.4f, -0.8f));
    input.pointerUp(2, screenAt({60, 20}));
    game.frames(1);
}

TEST_F(UiInput, AStickIgnoresASmallPullAndGrowsFromZeroPastItsDeadZone) {
    // Past the dead zone the direction is (pull - deadZone) / (1 - deadZone): a pull of 0.6 with a
    // dead zone of 0.2 gives 0.4 / 0.8 = 0.5. It starts from 0 at the edge, so there is no jump,
    // and a pull of 1.5 is held at 1.
    const struct {
        float deadZone, pull, direction;
    } cases[] = {
        {0.0f, 0.05f, 0.05f}, {0.2f, 0.2f, 0.0f}, {0.2f, 0.1f, 0.0f},
        {0.2f, 0.6f, 0.5f},   {0.2f, 1.0f, 1.0f}, {0.2f, 1.5f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("dead zone " + std::to_string(c.deadZone) + ", pull " + std::to_string(c.pull));
        StickInAnArea fixed(game, false, c.deadZone);
        Input& input = game.engine.input();
        // Presses at the centre and then moves, because the press must land on the base. A pull of
        // 1.5 ends at x = 450, outside the base, where a press would not take the stick.
        input.pointerDown(1, screenAt({300, 300}));
        input.pointerMove(1, screenAt({300.0f + 100.0f * c.pull, 300}));
        game.frames(1);
        EXPECT_NEAR(fixed.stick->horizontal(), c.direction, 1e-5f);
        // Lets go before the next round builds another scene, so that pointer 1 starts each case
        // as a new press.
        input.pointerUp(1, screenAt({300, 300}));
        game.frames(1);
    }
    // Keys and the gamepad's stick keep their own dead zone: a small push still steers.
    StickInAnArea keys(game, false, 0.3f);
    // A push of 0.1 lies within the stick's dead zone of 0.3 and still comes through unchanged, so
    // the joystick's dead zone applies to pointers alone.
    game.engine.input().setJoystickSource(JoystickSource::Gamepad, {0.1f, 0.0f});
    game.frames(1);
    EXPECT_EQ(keys.stick->direction(), Vec2(0.1f, 0.0f));
}

TEST_F(UiInput, KeysAndGamepadDriveTheJoystickUnlessAPointerHoldsIt) {
    Joystick* stick = nullptr;
    game.build([&](Scene& s) {
        stick = &element(s, "Joystick", {300, 300}, {200, 200}).addComponent<Joystick>();  // radius 100
    });
    Input& input = game.engine.input();
    // Both axes at 1 would have length 1.41, so the direction is scaled to length 1 and each part
    // becomes 0.7071. Steering diagonally is no faster than straight.
    input.setJoystickSource(JoystickSource::Keys, {1.0f, 1.0f});  // a diagonal of two keys
    game.frames(1);
    EXPECT_NEAR(stick->direction().x, 0.70710678f, 1e-6f);
    EXPECT_NEAR(glm::length(stick->direction()), 1.0f, 1e-6f);

    // The keys are still pushed here. The result is the pointer's pull alone, -50 / 100 = -0.5,
    // and not a mix of the two sources.
    input.pointerDown(0, screenAt({250, 300}));
    game.frames(1);
    EXPECT_EQ(stick->direction(), Vec2(-0.5f, 0.0f));

    input.pointerUp(0, screenAt({250, 300}));
    input.setJoystickSource(JoystickSource::Keys, {0.0f, 0.0f});
    input.setJoystickSource(JoystickSource::Gamepad, {0.0f, 0.25f});
    game.frames(1);
    EXPECT_EQ(stick->direction(), Vec2(0.0f, 0.25f));

    // The gamepad still pushes upwards, so a zero shows that a stick that is not interactable
    // ignores its sources instead of keeping their last direction.
    stick->interactable = false;
    game.frames(1);
    EXPECT_EQ(stick->direction(), Vec2(0.0f));
}

// Each control keeps to the pointer that pressed it. Moving pointer 10 must not disturb the
// button, and lifting pointer 11 must not let go of the stick.
TEST_F(UiInput, JoystickAndFireButtonAreHeldAtOnceByTwoPointers) {
    Joystick* stick = nullptr;
    SceneObject* fire = nullptr;
    game.build([&](Scene& s) {
        stick = &element(s, "Joystick", {300, 300}, {200, 200}).addComponent<Joystick>();
        fire = &element(s, "Fire", {1600, 300}, {200, 200});
        button(*fire, "fire");
    });
    Input& input = game.engine.input();
    // A point 100 above the centre lies right on the upper edge of the 200 unit area, so the edge
    // still counts as inside, and the pull is exactly 1.
    input.pointerDown(10, screenAt({300, 400}));
    input.pointerDown(11, game.scene().system<platform::UiSystem>().screenCenter(*fire));
    game.frames(1);
    EXPECT_EQ(stick->direction(), Vec2(0.0f, 1.0f));
    EXPECT_EQ(events, (std::vector<std::string>{"fire press"}));

    input.pointerMove(10, screenAt({400, 300}));  // steering on while firing
    game.frames(1);
    EXPECT_EQ(stick->direction(), Vec2(1.0f, 0.0f));

    release(game, 11, *fire);
    EXPECT_EQ(events, (std::vector<std::string>{"fire press", "fire release", "fire click"}));
    EXPECT_EQ(stick->direction(), Vec2(1.0f, 0.0f)) << "the other finger still steers";
}

// The button counts the pointers on it: the second press is silent, and so is the first lift. Both
// pointers come up away from the button, so the final release brings no click.
TEST_F(UiInput, AButtonHeldByTwoPointersIsReleasedWithTheLast) {
    SceneObject* fire = nullptr;
    game.build([&](Scene& s) {
        fire = &element(s, "Fire", {1600, 300}, {200, 200});
        button(*fire, "fire");
    });
    press(game, 1, *fire);
    press(game, 2, *fire);
    EXPECT_EQ(events, (std::vector<std::string>{"fire press"}));
    game.engine.input().pointerUp(1, screenAt({0, 0}));
    game.frames(1);
    EXPECT_EQ(events.size(), 1u);
    game.engine.input().pointerUp(2, screenAt({0, 0}));
    game.frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"fire press", "fire release"}));
}

TEST_F(UiInput, AHeldButtonSwitchedOffLetsGo) {
    SceneObject* controls = nullptr;
    SceneObject* fire = nullptr;
    game.build([&](Scene& s) {
        controls = &s.createObject("Controls");
        fire = &element(s, "Fire", {1600, 300}, {200, 200}, controls);
        button(*fire, "fire");
    });
    press(game, 0, *fire);
    // Switching the parent off must release the button at once, as the check that follows runs
    // without a frame between. A held fire button would otherwise stay pressed while its panel is
    // hidden.
    controls->setSwitchedOn(false);
    EXPECT_EQ(events, (std::vector<std::string>{"fire press", "fire release"}));
    controls->setSwitchedOn(true);
    // The pointer comes up over the button, which is on again. The press ended with the
    // switch-off, so this counts neither as a release nor as a click.
    release(game, 0, *fire);
    EXPECT_EQ(events.size(), 2u) << "the old press neither releases again nor clicks";
}

// Receives drag ends through the DragEndHandler interface beside being a component, and keeps each
// one so a test can check both how many came and where they began and ended.
struct Swipes : Component, DragEndHandler {
    QUORVANE_COMPONENT(Swipes)
    void onDragEnd(const DragEnd& drag) override { drags.push_back(drag); }
    std::vector<DragEnd> drags;
};

TEST_F(UiInput, DragEndCarriesThePressAndReleasePositionsInScreenPixels) {
    Swipes* swipes = nullptr;
    SceneObject* levelButton = nullptr;
    // Has to come before the positions are worked out. At half the reference size the button's
    // centre at (960, 540) in UI units is pixel (480, 270), so a mix-up of the two units shows up
    // as a wrong position.
    game.engine.input().setScreenSize(960, 540);  // half the reference: pixels are not UI units
    game.build([&](Scene& s) {
        SceneObject& strip = element(s, "Pages", {960, 540}, {1920, 1080});
        swipes = &strip.addComponent<Swipes>();
        // The button is a child of the strip and covers the press point. The button gets the
        // press, while the end of the drag still reaches the handler on its parent.
        levelButton = &element(s, "Level1", {960, 540}, {400, 400}, &strip);
        button(*levelButton, "level");
    });
    Input& input = game.engine.input();
    const Vec2 start = game.scene().system<platform::UiSystem>().screenCenter(*levelButton);
    ASSERT_EQ(start, Vec2(480.0f, 270.0f));
    input.pointerDown(0, start);
    input.pointerMove(0, start + Vec2(40.0f, 0.0f));
    // Ends 120 pixels from the press, still over the button, so it is the distance and not the
    // place of release that turns the click into a drag.
    input.pointerUp(0, start + Vec2(120.0f, 5.0f));
    game.frames(1);
    ASSERT_EQ(swipes->drags.size(), 1u);
    EXPECT_EQ(swipes->drags[0].pressPosition, start);
    EXPECT_EQ(swipes->drags[0].releasePosition, start + Vec2(120.0f, 5.0f));
    EXPECT_EQ(events, (std::vector<std::string>{"level press", "level release"})) << "a swipe is not a click";

    // A tap that hardly moves is a click and no drag.
    input.pointerDown(0, start);
    // One pixel short of the threshold, so the test keeps its meaning if the constant is changed.
    input.pointerUp(0, start + Vec2(UiSystem::kDragThresholdPixels - 1.0f, 0.0f));
    game.frames(1);
    EXPECT_EQ(swipes->drags.size(), 1u);
    EXPECT_EQ(events.back(), "level click");
}

// Three controls compete for one key. With the panel off, the pause button answers; with the panel
// on, its group covers the pause button and resume answers; with the fader blocking on top,
// neither may.
TEST_F(UiInput, ActionsWorkTheTopMostUncoveredControlThatAnswers) {
    Button* pauseButton = nullptr;
    Button* resumeButton = nullptr;
    SceneObject* pausePanel = nullptr;
    PanelGroup* fader = nullptr;
    game.build([&](Scene& s) {
        pauseButton = &button(element(s, "Pause", {100, 1000}, {100, 100}), "pause");
        pauseButton->action = InputAction::Back;
        pausePanel = &element(s, "PausePanel", {960, 540}, {1920, 1080});
        pausePanel->addComponent<PanelGroup>();
        resumeButton = &button(element(s, "Resume", {960, 540}, {300, 100}, pausePanel), "resume");
        resumeButton->action = InputAction::Back;
        SceneObject& f = element(s, "Fader", {960, 540}, {1920, 1080});
        fader = &f.addComponent<PanelGroup>();
        // The fader is the last element and fills the screen, so with blocking left on it would
        // stop the key from reaching either button in the first two parts.
        fader->blocksInput = false;
    });
    Input& input = game.engine.input();
    pausePanel->setSwitchedOn(false);
    // Press and click come when the key goes down, and the release when it comes up, so for an
    // action the click stands before the release.
    input.actionDown(InputAction::Back);
    game.frames(1);
    input.actionUp(InputAction::Back);
    game.frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"pause press", "pause click", "pause release"}));

    events.clear();
    pausePanel->setSwitchedOn(true);  // the panel covers the pause button; its own button answers
    input.actionDown(InputAction::Back);
    input.actionUp(InputAction::Back);
    game.frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"resume press", "resume click", "resume release"}));

    events.clear();
    fader->blocksInput = true;  // fading out: keys are blocked like presses
    input.actionDown(InputAction::Back);
    input.actionUp(InputAction::Back);
    game.frames(1);
    EXPECT_TRUE(events.empty());
}

TEST_F(UiInput, AHeldActionHoldsTheFireButtonUntilItComesUp) {
    SceneObject* fire = nullptr;
    game.build([&](Scene& s) {
        fire = &element(s, "Fire", {1600, 300}, {200, 200});
        button(*fire, "fire").action = InputAction::Fire;
    });
    Input& input = game.engine.input();
    // The button stays pressed for as long as the action is held: three frames bring one press and
    // one click, and the release waits for actionUp.
    input.actionDown(InputAction::Fire);
    input.actionDown(InputAction::Fire);  // a key repeat is not a second press
    game.frames(3);
    EXPECT_EQ(events, (std::vector<std::string>{"fire press", "fire click"}));
    EXPECT_TRUE(input.isActionHeld(InputAction::Fire));
    input.actionUp(InputAction::Fire);
    game.frames(1);
    EXPECT_EQ(events.back(), "fire release");
}

TEST_F(UiInput, AnErrorInAListenerIsLoggedAndTheFrameGoesOn) {
    SceneObject* o = nullptr;
    game.build([&](Scene& s) {
        o = &element(s, "Play", {500, 500}, {200, 100});
        auto& b = o->addComponent<Button>();
        // Added first, so it throws before the second listener has run. The second must still be
        // called, and the error must appear in the log once instead of leaving the frame.
        b.addClickListener([] { throw std::runtime_error("listener failed"); });
        b.addClickListener([this] { events.push_back("after"); });
    });
    tap(game, *o);
    EXPECT_EQ(game.log.countContaining(LogLevel::Error, "listener failed"), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"after"}));
}

}  // namespace

namespace {

using namespace platform;

// Holds both controls in a steady state and counts allocations over 100 frames, as a player would
// steer and fire for long stretches.
TEST(UiInputSteadyState, SteeringAndHoldingFireAllocateNothingPerFrame) {
    testing_support::TestGame game;
    Joystick* stick = nullptr;
    game.build([&](Scene& s) {
        stick = &ui_test::element(s, "Joystick", {300, 300}, {200, 200}).addComponent<Joystick>();
        ui_test::element(s, "Fire", {1600, 300}, {200, 200}).addComponent<Button>();
    });
    Input& input = game.engine.input();
    input.pointerDown(0, ui_test::screenAt({300, 300}));
    input.pointerDown(1, ui_test::screenAt({1600, 300}));
    // The keys push right while pointer 0 holds the stick, so both sources are worked in each
    // frame. The upward direction checked at the end can come only from the pointer.
    input.setJoystickSource(JoystickSource::Keys, {1.0f, 0.0f});
    // Lets the presses be handled and the buffers grow before counting, so that only the frames in
    // the loop are measured.
    game.frames(2);
    const long long before = testing_support::allocationCount();
    for (int i = 0; i < 100; ++i) {
        // Moves the pointer to a new place each frame, from x = 300 to 349 and back to the start,
        // so the stick has a changed pull to work out and not a resting one. At y = 350 the upward
        // part stays 50 / 100 = 0.5.
        input.pointerMove(0, ui_test::screenAt({300.0f + static_cast<float>(i % 50), 350}));
        game.frames(1);
    }
    EXPECT_EQ(testing_support::allocationCount() - before, 0);
    EXPECT_GT(stick->direction().y, 0.0f);
}

}  // namespace
