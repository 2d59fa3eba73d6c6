// SDL input events through the front end's mapping into the engine: the UI must see the mouse
// and each finger as its own pointer, the keys as a joystick direction and as actions.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>

#include "app/InputMapper.h"
#include "platform/core/Scene.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/PanelGroup.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiRect.h"
#include "support/TestGame.h"
#include "support/WasmSkips.h"

namespace {

using namespace platform;
using app::InputMapper;

/// A UI element of `size` UI units centred at `center` on a 1920 x 1080 reference screen.
SceneObject& element(Scene& s, const char* name, Vec2 center, Vec2 size, SceneObject* parent = nullptr) {
    SceneObject& o = s.createObject(name, parent);
    auto& r = o.addComponent<UiRect>();
    // With both anchors in the same corner the offset alone places the element, so a test can give
    // its centre directly in UI units.
    r.anchorMin = r.anchorMax = Vec2(0.0f);
    r.offset = center;
    r.size = size;
    return o;
}

/// The physical key of each key the tests press (SDL's own table needs its video subsystem).
SDL_Scancode scancodeOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_UP:
            return SDL_SCANCODE_UP;
        case SDLK_DOWN:
            return SDL_SCANCODE_DOWN;
        case SDLK_LEFT:
            return SDL_SCANCODE_LEFT;
        case SDLK_RIGHT:
            return SDL_SCANCODE_RIGHT;
        case SDLK_w:
            return SDL_SCANCODE_W;
        case SDLK_a:
            return SDL_SCANCODE_A;
        case SDLK_s:
            return SDL_SCANCODE_S;
        case SDLK_d:
            return SDL_SCANCODE_D;
        case SDLK_SPACE:
            return SDL_SCANCODE_SPACE;
        case SDLK_LSHIFT:
            return SDL_SCANCODE_LSHIFT;
        case SDLK_RSHIFT:
            return SDL_SCANCODE_RSHIFT;
        case SDLK_RETURN:
            return SDL_SCANCODE_RETURN;
        case SDLK_KP_ENTER:
            return SDL_SCANCODE_KP_ENTER;
        case SDLK_ESCAPE:
            return SDL_SCANCODE_ESCAPE;
        default:
            // A key missing from this table fails the test that used it; otherwise the event would
            // go out with an unknown scancode and the cause would be hard to see.
            ADD_FAILURE() << "no scancode for key " << key;
            return SDL_SCANCODE_UNKNOWN;
    }
}

// Fills in both the key's symbol and its scancode, as a real SDL event has them, so the two agree
// whichever one the mapping reads.
SDL_Event keyEvent(SDL_Keycode key, bool down, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = scancodeOf(key);
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// SDL_Event is a union whose type says which member is valid, so a motion must be written through
// e.motion and a press or release through e.button. Positions are in window coordinates, y down. A
// `which` of SDL_TOUCH_MOUSEID marks the event as SDL's copy of a touch.
SDL_Event mouseEvent(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

// Unlike the mouse, a finger's x and y are fractions of the window from 0 to 1, with y down. A
// canvas point (x, y) is therefore passed as (x / 1920, 1 - y / 1080).
SDL_Event fingerEvent(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Builds a small screen of controls and puts the mapper in front of its engine. A test feeds SDL
// events, runs a frame so that the UI deals with them, and then reads the controls. Action states
// can be read right after feeding, without a frame.
class InputMapping : public ::testing::Test {
  protected:
    void SetUp() override {
        game.build([this](Scene& s) {
            // The stick is 300 units wide, so its radius is 150 and a finger 75 units from the
            // centre reads as 0.5.
            stick = &element(s, "Stick", {240, 240}, {300, 300}).addComponent<Joystick>();
            fire = &element(s, "Fire", {1700, 200}, {200, 200}).addComponent<Button>();
            fire->action = InputAction::Fire;
            pause = &element(s, "Pause", {1850, 1010}, {100, 100}).addComponent<Button>();
            pause->action = InputAction::Pause;
            // The pause and resume buttons only count their clicks, so a test can tell which of
            // the two an Escape reached.
            pause->addClickListener([this] { ++pauses; });
            pausePanel = &element(s, "PausePanel", {960, 540}, {1920, 1080});
            pausePanel->addComponent<PanelGroup>();
            // Resume is a child of the panel, so it comes and goes with it.
            auto& resume = element(s, "Resume", {960, 540}, {300, 100}, pausePanel).addComponent<Button>();
            resume.action = InputAction::Back;
            resume.addClickListener([this] { ++backs; });
        });
        // The panel covers the whole reference screen and would lie over every other control, so
        // it starts switched off.
        pausePanel->setSwitchedOn(false);
        // A window half the reference size, drawn at twice its coordinates (a high-DPI screen):
        // window coordinate (x, y) is pixel (2x, 2y) of a 1920 x 1080 drawable.
        mapper.setScreen(1920, 1080, Vec2(2.0f));
    }

    /// Window coordinates of a canvas point (y up) on this screen.
    static Vec2 windowAt(Vec2 canvas) { return Vec2(canvas.x, 1080.0f - canvas.y) / 2.0f; }

    void feed(const SDL_Event& e) { mapper.handle(e); }

    // The game must be declared before the mapper: members are built in this order, and the
    // mapper's initialiser takes the game's engine. They are destroyed in reverse, so the mapper
    // goes first.
    testing_support::TestGame game;
    InputMapper mapper{game.engine};
    // These point at objects that SetUp creates in the scene; the fixture does not own them.
    Joystick* stick = nullptr;
    Button* fire = nullptr;
    Button* pause = nullptr;
    SceneObject* pausePanel = nullptr;
    int pauses = 0;
    int backs = 0;
};

TEST_F(InputMapping, AFingerOnTheJoystickAndTheMouseOnFireAreHeldTogether) {
    // Finger at 0.5 of the stick's radius to its right: 240 + 75 UI units, as a fraction of the window.
    feed(fingerEvent(SDL_FINGERDOWN, 77, 240.0f / 1920.0f, 1.0f - 240.0f / 1080.0f));
    // The finger goes down on the stick's centre and then moves 75 units, so the reading of 0.5
    // also shows that motion is followed.
    feed(fingerEvent(SDL_FINGERMOTION, 77, 315.0f / 1920.0f, 1.0f - 240.0f / 1080.0f));
    // The canvas point (1700, 200) is window (850, 440): (1080 - 200) / 2 = 440. The mapper's
    // scale of 2 turns that back into pixel (1700, 880).
    const Vec2 fireAt = windowAt({1700, 200});
    feed(mouseEvent(SDL_MOUSEBUTTONDOWN, static_cast<int>(fireAt.x), static_cast<int>(fireAt.y)));
    game.frames(1);
    EXPECT_TRUE(stick->isHeld());
    EXPECT_NEAR(stick->horizontal(), 0.5f, 0.01f);
    EXPECT_NEAR(stick->vertical(), 0.0f, 0.01f);
    EXPECT_TRUE(fire->isPressed()) << "the mouse is a pointer of its own";

    feed(mouseEvent(SDL_MOUSEBUTTONUP, static_cast<int>(fireAt.x), static_cast<int>(fireAt.y)));
    game.frames(1);
    EXPECT_FALSE(fire->isPressed());
    EXPECT_TRUE(stick->isHeld()) << "the finger still holds the joystick";
    // The finger's id, 77, ties this release to the press; its position matters less than that.
    feed(fingerEvent(SDL_FINGERUP, 77, 315.0f / 1920.0f, 1.0f - 240.0f / 1080.0f));
    game.frames(1);
    EXPECT_FALSE(stick->isHeld());
    EXPECT_EQ(stick->direction(), Vec2(0.0f));
}

TEST_F(InputMapping, TwoFingersAreTwoPointersAndTouchCopiesOfTheMouseAreIgnored) {
    feed(fingerEvent(SDL_FINGERDOWN, 1001, 240.0f / 1920.0f, 1.0f - 240.0f / 1080.0f));
    feed(fingerEvent(SDL_FINGERDOWN, 1002, 1700.0f / 1920.0f, 1.0f - 200.0f / 1080.0f));
    // SDL's mouse copy of a touch: pressing here would take the joystick from the finger.
    const Vec2 elsewhere = windowAt({240, 240});
    // The copy lands on the stick's centre, window (120, 420), where the first finger already is.
    feed(mouseEvent(SDL_MOUSEBUTTONDOWN, static_cast<int>(elsewhere.x), static_cast<int>(elsewhere.y),
                    SDL_TOUCH_MOUSEID));
    game.frames(1);
    EXPECT_TRUE(stick->isHeld());
    EXPECT_TRUE(fire->isPressed());
    const auto& events = game.engine.input().pointerEvents();
    EXPECT_TRUE(events.empty()) << "the UI took them this frame";

    // Only the finger with id 1002 goes up, so the joystick must stay with 1001.
    feed(fingerEvent(SDL_FINGERUP, 1002, 1700.0f / 1920.0f, 1.0f - 200.0f / 1080.0f));
    game.frames(1);
    EXPECT_FALSE(fire->isPressed());
    EXPECT_TRUE(stick->isHeld());
}

TEST_F(InputMapping, ArrowsAndWasdSteerTheJoystick) {
    struct Case {
        std::vector<SDL_Keycode> keys;
        Vec2 direction;
    };
    // A diagonal is scaled to length 1, so up and right together give sqrt(0.5), about 0.707, on
    // each axis. Opposite keys cancel to 0, and two keys for the same direction still give 1, not
    // 2.
    const float d = std::sqrt(0.5f);
    const std::vector<Case> cases{
        {{SDLK_RIGHT}, {1, 0}},      {{SDLK_a}, {-1, 0}},         {{SDLK_w}, {0, 1}},
        {{SDLK_DOWN}, {0, -1}},      {{SDLK_UP, SDLK_d}, {d, d}}, {{SDLK_LEFT, SDLK_RIGHT}, {0, 0}},
        {{SDLK_UP, SDLK_w}, {0, 1}},
    };
    for (const Case& c : cases) {
        for (SDL_Keycode k : c.keys) feed(keyEvent(k, true));
        game.frames(1);
        EXPECT_NEAR(stick->horizontal(), c.direction.x, 1e-4f) << SDL_GetKeyName(c.keys.front());
        EXPECT_NEAR(stick->vertical(), c.direction.y, 1e-4f) << SDL_GetKeyName(c.keys.front());
        // Every key is let go before the next case, since a key left down would add its direction
        // to that one.
        for (SDL_Keycode k : c.keys) feed(keyEvent(k, false));
        game.frames(1);
        EXPECT_EQ(stick->direction(), Vec2(0.0f));
    }
    // Up held on two keys: letting one go keeps the ship turning.
    feed(keyEvent(SDLK_UP, true));
    // Up and W both mean up. Letting W go must not clear the direction while the arrow is still
    // down.
    feed(keyEvent(SDLK_w, true));
    feed(keyEvent(SDLK_w, false));
    game.frames(1);
    EXPECT_NEAR(stick->vertical(), 1.0f, 1e-4f);
    feed(keyEvent(SDLK_UP, false));
}

TEST_F(InputMapping, KeysRaiseTheirActions) {
    Input& input = game.engine.input();
    struct Case {
        SDL_Keycode key;
        InputAction action;
    };
    // The left arrow and D turn pages here though they also steer the joystick: one key press
    // feeds both.
    for (const Case& c : {Case{SDLK_SPACE, InputAction::Fire}, Case{SDLK_LSHIFT, InputAction::Dash},
                          Case{SDLK_RSHIFT, InputAction::Dash}, Case{SDLK_RETURN, InputAction::Confirm},
                          Case{SDLK_KP_ENTER, InputAction::Confirm}, Case{SDLK_LEFT, InputAction::PageLeft},
                          Case{SDLK_d, InputAction::PageRight}}) {
        feed(keyEvent(c.key, true));
        // No frame has run since the key went down, so the action has to be set while the event is
        // handled.
        EXPECT_TRUE(input.isActionHeld(c.action)) << SDL_GetKeyName(c.key);
        feed(keyEvent(c.key, true, KMOD_NONE, true));  // auto-repeat changes nothing
        // One release ends the hold even though two key-down events came before it.
        feed(keyEvent(c.key, false));
        EXPECT_FALSE(input.isActionHeld(c.action)) << SDL_GetKeyName(c.key);
        game.frames(1);
    }
    // Space holds the fire button as long as it is down.
    feed(keyEvent(SDLK_SPACE, true));
    // Nothing more is fed during these frames, so the button has to stay pressed from the one
    // key-down.
    game.frames(3);
    EXPECT_TRUE(fire->isPressed());
    feed(keyEvent(SDLK_SPACE, false));
    game.frames(1);
    EXPECT_FALSE(fire->isPressed());
    // Alt+Enter switches fullscreen and confirms nothing.
    feed(keyEvent(SDLK_RETURN, true, KMOD_LALT));
    EXPECT_FALSE(input.isActionHeld(InputAction::Confirm));
}

TEST_F(InputMapping, EscapePausesWhereSomethingPausesAndGoesBackOtherwise) {
    // Press and release both arrive before the frame runs, and the tap must still count as exactly
    // one click.
    feed(keyEvent(SDLK_ESCAPE, true));
    feed(keyEvent(SDLK_ESCAPE, false));
    game.frames(1);
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(backs, 0);

    pausePanel->setSwitchedOn(true);  // the pause panel covers the pause button
    feed(keyEvent(SDLK_ESCAPE, true));
    feed(keyEvent(SDLK_ESCAPE, false));
    game.frames(1);
    // The pause button is still switched on, but under the panel, so its count stays at 1 and the
    // same key reaches Resume.
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(backs, 1) << "Escape on the pause panel resumes";
}

TEST_F(InputMapping, LosingFocusLetsGoOfEverythingHeld) {
    Input& input = game.engine.input();
    feed(keyEvent(SDLK_SPACE, true));
    feed(keyEvent(SDLK_UP, true));
    // With Space and Up this makes three kinds of hold: an action, a direction from the keys and a
    // pointer. Letting go has to clear them all.
    feed(fingerEvent(SDL_FINGERDOWN, 5, 240.0f / 1920.0f, 1.0f - 240.0f / 1080.0f));
    game.frames(1);
    // These must hold first, or the checks after releaseAll() would pass without anything having
    // been let go.
    ASSERT_TRUE(fire->isPressed());
    ASSERT_TRUE(stick->isHeld());

    mapper.releaseAll();
    game.frames(1);
    EXPECT_FALSE(input.isActionHeld(InputAction::Fire));
    EXPECT_FALSE(fire->isPressed());
    EXPECT_FALSE(stick->isHeld());
    EXPECT_EQ(stick->direction(), Vec2(0.0f));

    // The releases that arrive after focus comes back are stale and change nothing; a new press works.
    feed(keyEvent(SDLK_SPACE, false));
    feed(keyEvent(SDLK_UP, false));
    feed(keyEvent(SDLK_SPACE, true));
    EXPECT_TRUE(input.isActionHeld(InputAction::Fire));
}

TEST_F(InputMapping, AStickOfAnUnknownPadAndAnUnknownRemovalAreIgnored) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    // No pad was ever added in this test, so no id is known to the mapper.
    e.caxis.which = 42;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    // The axis is pushed all the way, so the stick would clearly move if the event were let
    // through.
    e.caxis.value = 32767;
    feed(e);
    // Clears the union before it is used for another kind of event, so nothing of the axis motion
    // is left in it.
    e = {};
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = 42;
    feed(e);
    game.frames(1);
    EXPECT_EQ(mapper.gamepadCount(), 0u);
    EXPECT_EQ(stick->direction(), Vec2(0.0f));
}

}  // namespace

TEST_F(InputMapping, WhatIsHeldWhileTheControlsAreLockedActsOnceTheyAreNot) {
    const Vec2 fireAt = windowAt({1700, 200});
    const auto mouseX = static_cast<int>(fireAt.x), mouseY = static_cast<int>(fireAt.y);
    // The joystick at half its radius to the right, the fire button's centre, and an empty spot.
    const Vec2 stickSpot(315.0f / 1920.0f, 1.0f - 240.0f / 1080.0f);
    const Vec2 fireSpot(1700.0f / 1920.0f, 1.0f - 200.0f / 1080.0f);
    // The canvas point (1000, 800) lies clear of the joystick, fire and pause.
    const Vec2 emptySpot(1000.0f / 1920.0f, 1.0f - 800.0f / 1080.0f);
    // One run of the loop below: what is fed while the controls do not respond, what is fed once
    // they do, and whether the joystick and the fire button should then be held.
    struct Case {
        const char* what;
        std::vector<SDL_Event> whileLocked;
        std::vector<SDL_Event> onceLive;  // fed after the controls come up
        bool steers;
        bool fires;
    };
    const std::vector<Case> cases{
        {"a finger on the joystick",
         {fingerEvent(SDL_FINGERDOWN, 11, stickSpot.x, stickSpot.y)},
         {},
         true,
         false},
        {"a finger on fire", {fingerEvent(SDL_FINGERDOWN, 12, fireSpot.x, fireSpot.y)}, {}, false, true},
        {"the mouse on fire", {mouseEvent(SDL_MOUSEBUTTONDOWN, mouseX, mouseY)}, {}, false, true},
        {"Space", {keyEvent(SDLK_SPACE, true)}, {}, false, true},
        {"both thumbs",
         {fingerEvent(SDL_FINGERDOWN, 13, stickSpot.x, stickSpot.y), keyEvent(SDLK_SPACE, true)},
         {},
         true,
         true},
        {"Space let go before", {keyEvent(SDLK_SPACE, true), keyEvent(SDLK_SPACE, false)}, {}, false, false},
        {"a finger let go before",
         {fingerEvent(SDL_FINGERDOWN, 14, fireSpot.x, fireSpot.y),
          fingerEvent(SDL_FINGERUP, 14, fireSpot.x, fireSpot.y)},
         {},
         false,
         false},
        // Only the controls coming up press what lies under a finger, not the finger sliding on.
        {"a finger slid onto fire",
         {fingerEvent(SDL_FINGERDOWN, 15, emptySpot.x, emptySpot.y)},
         {fingerEvent(SDL_FINGERMOTION, 15, fireSpot.x, fireSpot.y)},
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stick->interactable = fire->interactable = false;
        for (const SDL_Event& e : c.whileLocked) feed(e);
        // Frames run while the controls are locked, so the presses are dealt with before the
        // unlocking and do not simply wait in a queue for it.
        game.frames(3);
        EXPECT_FALSE(stick->isHeld());
        EXPECT_FALSE(fire->isPressed());

        stick->interactable = fire->interactable = true;
        // These come before the first live frame. In the sliding case that frame finds the finger
        // already over fire, and must still not press it, because the finger was elsewhere when
        // the controls came up.
        for (const SDL_Event& e : c.onceLive) feed(e);
        game.frames(2);
        EXPECT_EQ(stick->isHeld(), c.steers);
        // A carried-over finger is measured from the stick's centre, 75 of 150 units, so it steers
        // at once without having to move.
        EXPECT_NEAR(stick->horizontal(), c.steers ? 0.5f : 0.0f, 0.01f);
        EXPECT_EQ(fire->isPressed(), c.fires);

        // This also ends the fingers and keys that a case leaves down, so the next one starts with
        // nothing held.
        mapper.releaseAll();
        game.frames(1);
        EXPECT_FALSE(fire->isPressed()) << "a carried-over hold is let go like any other";
    }
}

TEST_F(InputMapping, PadAHeldWhereNothingFiresConfirmsAndFiresOnceTheControlsComeUp) {
    SKIP_WITHOUT_GAMEPADS();
    // A virtual pad stands in for a real one; a build whose SDL cannot make one skips.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        GTEST_SKIP() << "no gamepads here: " << SDL_GetError();
    // Starts from zeroes, so the fields that are not set below, such as the callbacks, stay empty.
    SDL_VirtualJoystickDesc pad{};
    pad.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    pad.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    pad.naxes = SDL_CONTROLLER_AXIS_MAX;
    pad.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    const int device = SDL_JoystickAttachVirtualEx(&pad);
    if (device < 0) {
        // SDL counts the inits of a subsystem, so the successful one above is balanced before
        // skipping.
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        GTEST_SKIP() << "no virtual gamepads here: " << SDL_GetError();
    }
    // SDL has two numbers for a pad. The added event carries the device index, while button and
    // removal events carry the instance id, so both are kept.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
    SDL_Event e{};
    e.type = SDL_CONTROLLERDEVICEADDED;
    e.cdevice.which = device;
    feed(e);
    ASSERT_EQ(mapper.gamepadCount(), 1u);
    // Makes the button event by hand and feeds it straight to the mapper; the virtual pad itself
    // is never pressed.
    const auto buttonA = [&](bool down) {
        SDL_Event b{};
        b.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        b.cbutton.which = id;
        b.cbutton.button = SDL_CONTROLLER_BUTTON_A;
        feed(b);
    };
    Input& input = game.engine.input();

    fire->interactable = false;  // a panel or the dialogue is up: A confirms there
    buttonA(true);
    EXPECT_TRUE(input.isActionHeld(InputAction::Confirm));
    // Frames pass with A down and fire locked, so the later press can only come from the hold and
    // not from a new event.
    game.frames(2);
    EXPECT_FALSE(fire->isPressed());
    fire->interactable = true;
    game.frames(1);
    EXPECT_TRUE(fire->isPressed()) << "still held, A fires once something does";
    // A single release has to end both things the one press came to mean: the confirm and the
    // fire.
    buttonA(false);
    EXPECT_FALSE(input.isActionHeld(InputAction::Confirm));
    game.frames(1);
    EXPECT_FALSE(fire->isPressed());

    buttonA(true);  // where fire is live, A only fires
    EXPECT_TRUE(input.isActionHeld(InputAction::Fire));
    EXPECT_FALSE(input.isActionHeld(InputAction::Confirm));
    buttonA(false);
    // None of the presses of A may have reached the pause button.
    EXPECT_EQ(pauses, 0);

    e = {};
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    // A removal names the pad by its instance id, not by the device index that its arrival used.
    e.cdevice.which = id;
    feed(e);
    EXPECT_EQ(mapper.gamepadCount(), 0u);
    // Detaching takes the device index again, and has to happen while the subsystem is still
    // running.
    SDL_JoystickDetachVirtual(device);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}
