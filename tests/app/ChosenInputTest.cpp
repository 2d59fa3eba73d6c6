// The shipped game through the front end's input mapping, as a player on a keyboard, a gamepad
// (a virtual one of SDL's) or a phone meets it: keys and buttons chosen on the settings page, the
// gamepad's pause, resume and unplugging, its rumble, turning the phone upright, and the safe area
// the browser page reports.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/InputMapper.h"
#include "autoplay/InputLog.h"
#include "level/LevelScene.h"
#include "menus/Settings.h"
#include "platform/core/Input.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UiControls.h"
#include "save/SerializationManager.h"
#include "support/WasmSkips.h"

using namespace platform;
using app::InputMapper;

namespace {

constexpr const char* kFire = "Level/Canvas/GameControls/Fire";
constexpr const char* kPausePanel = "Level/Canvas/PausePanel";

// Fields not set here stay zero, so the event counts as a first press, not an auto-repeat, and
// carries no modifier keys.
SDL_Event keyEvent(SDL_Keycode key, SDL_Scancode scancode, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = scancode;
    return e;
}

// What the virtual pad's rumble callback has seen. SDL holds a plain pointer to it, so it has to
// outlive the attached pad.
struct Rumbles {
    int calls = 0;
    Uint16 strongest = 0;
};

// Hands hand-made SDL events straight to the mapper instead of going through SDL's queue, then
// runs frames of the game and checks the controls in the open scene. The members start without a
// gamepad; a test that needs one calls plugInPad first.
class ChosenInput : public ::testing::Test, public level_test::LevelScene {
  protected:
    void SetUp() override {
        game::SerializationManager::Save("start_animation", true);
        mapper.setScreen(1920, 1080, Vec2(1.0f));
    }
    void TearDown() override {
        // A negative index means that no pad was attached. The unplugging test has already sent
        // this removal once, so the mapper gets it a second time there and has to accept it for a
        // pad it no longer has.
        if (padIndex >= 0) {
            // The mapper closes the pad before SDL lets go of it.
            SDL_Event removed{};
            removed.type = SDL_CONTROLLERDEVICEREMOVED;
            removed.cdevice.which = padId;
            mapper.handle(removed);
            SDL_JoystickDetachVirtual(padIndex);
            SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        }
    }

    // The frame after the event lets the game act on it, so a check right after this call sees the
    // result.
    void press(SDL_Keycode key, SDL_Scancode scancode) {
        mapper.handle(keyEvent(key, scancode, true));
        game.frames(1);
    }
    void letGo(SDL_Keycode key, SDL_Scancode scancode) {
        mapper.handle(keyEvent(key, scancode, false));
        game.frames(1);
    }
    // Tests rely on the stick and the fire button responding once this returns, so the eleven
    // seconds of play must not be cut below what the level's opening needs.
    void fly() {
        open("Level1");
        game.seconds(11.0);
    }
    // Goes by the panel, not by the time scale. The two can differ for a moment: after a resume
    // the time scale is checked at once, the panel only half a second later.
    bool paused() { return object(kPausePanel).isActiveInScene(); }

    /// Plugs in a virtual gamepad of SDL's and tells the mapper, as SDL's event would.
    void plugInPad() {
        // A failed ASSERT leaves only this helper, not the test that called it, which is why
        // callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        SDL_VirtualJoystickDesc pad{};
        pad.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        pad.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        pad.naxes = SDL_CONTROLLER_AXIS_MAX;
        pad.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        pad.name = "test pad";
        pad.userdata = &rumbles;
        // SDL takes a plain function pointer here, so the lambda can capture nothing and reaches
        // the counters through userdata. Returning 0 reports success to SDL.
        pad.Rumble = [](void* userdata, Uint16 low, Uint16) {
            auto* r = static_cast<Rumbles*>(userdata);
            ++r->calls;
            // Keeping the maximum means that a later call with strength 0, which stops the motors,
            // does not wipe out the value the test looks for.
            r->strongest = std::max(r->strongest, low);
            return 0;
        };
        padIndex = SDL_JoystickAttachVirtualEx(&pad);
        ASSERT_GE(padIndex, 0) << SDL_GetError();
        SDL_Event added{};
        added.type = SDL_CONTROLLERDEVICEADDED;
        // For an added device SDL puts the device index in `which`; removal and button events
        // carry the instance id instead. That is why both padIndex and padId are kept.
        added.cdevice.which = padIndex;
        mapper.handle(added);
        ASSERT_EQ(mapper.gamepadCount(), 1u);
        padId = SDL_JoystickGetDeviceInstanceID(padIndex);
    }
    void button(SDL_GameControllerButton b, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.which = padId;
        e.cbutton.button = static_cast<Uint8>(b);
        mapper.handle(e);
        game.frames(1);
    }
    // Takes two frames, one with the button down and one with it up, so the game sees both states.
    void push(SDL_GameControllerButton b) {
        button(b, true);
        button(b, false);
    }

    InputMapper mapper{game.engine};
    int padIndex = -1;
    SDL_JoystickID padId = -1;
    Rumbles rumbles;
};

}  // namespace

TEST_F(ChosenInput, AKeyChosenOnTheSettingsPageFiresInTheLevelAndTheOldOneNoLonger) {
    open("Menu");
    game.seconds(1.1);
    for (const char* path : {"Canvas/MenuPanel/Settings", "Canvas/SettingsPanel/Controls",
                             "Canvas/ControlsPanel/Keys", "Canvas/KeysPanel/Fire/Key"})
        tap(path);
    // A reference to the live label, so each check below reads its current text. It is not used
    // again after fly() opens another scene.
    const auto& label = get<Text>("Canvas/KeysPanel/Fire/Key/Label");
    ASSERT_EQ(label.text, "PRESS A KEY");
    press(SDLK_UP, SDL_SCANCODE_UP);  // the arrows keep their job: still waiting
    letGo(SDLK_UP, SDL_SCANCODE_UP);
    EXPECT_EQ(label.text, "PRESS A KEY");
    press(SDLK_f, SDL_SCANCODE_F);
    letGo(SDLK_f, SDL_SCANCODE_F);
    EXPECT_EQ(label.text, "F");
    // Escape while waiting lets it be, and leaves the page open.
    tap("Canvas/KeysPanel/Dash/Key");
    press(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    letGo(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(get<Text>("Canvas/KeysPanel/Dash/Key/Label").text, "SHIFT");
    EXPECT_TRUE(object("Canvas/KeysPanel").isActiveInScene());

    // A later launch: the saved keys hold from the start.
    game.engine.input().bindings().resetToDefaults();
    // The reset has put fire back on its default key in memory, so F can only come from the save.
    // Without the reset, the checks below would pass on bindings left over from the settings page.
    game::Settings::applySavedAtStartUp(game.engine);
    fly();
    press(SDLK_SPACE, SDL_SCANCODE_SPACE);
    EXPECT_FALSE(get<Button>(kFire).isPressed()) << "space is no longer fire";
    letGo(SDLK_SPACE, SDL_SCANCODE_SPACE);
    press(SDLK_f, SDL_SCANCODE_F);
    EXPECT_TRUE(get<Button>(kFire).isPressed());
    letGo(SDLK_f, SDL_SCANCODE_F);
    EXPECT_FALSE(get<Button>(kFire).isPressed());
}

TEST_F(ChosenInput, SteeringKeysMoveAndAKeyLetGoAfterARebindStillLetsGo) {
    InputBindings& bindings = game.engine.input().bindings();
    fly();
    const Joystick& stick = get<Joystick>("Level/Canvas/GameControls/StickArea");
    press(SDLK_w, SDL_SCANCODE_W);
    EXPECT_EQ(stick.direction(), Vec2(0.0f, 1.0f));
    // The release that follows has to undo what the press did, not what W is bound to by then.
    // Looked up in the new bindings, W would mean nothing and the stick would stay at (0, 1).
    bindings.assign(InputDevice::Keys, BoundInput::SteerUp, SDLK_i);  // while W is held
    letGo(SDLK_w, SDL_SCANCODE_W);
    EXPECT_EQ(stick.direction(), Vec2(0.0f)) << "W lets go of what it pushed";
    press(SDLK_w, SDL_SCANCODE_W);
    EXPECT_EQ(stick.direction(), Vec2(0.0f));
    letGo(SDLK_w, SDL_SCANCODE_W);
    press(SDLK_i, SDL_SCANCODE_I);
    EXPECT_EQ(stick.direction(), Vec2(0.0f, 1.0f));
    letGo(SDLK_i, SDL_SCANCODE_I);
    press(SDLK_UP, SDL_SCANCODE_UP);
    EXPECT_EQ(stick.direction(), Vec2(0.0f, 1.0f)) << "the arrows always steer";
    letGo(SDLK_UP, SDL_SCANCODE_UP);
}

TEST_F(ChosenInput, TheGamepadsBackPausesItsBResumesAndUnpluggingItPauses) {
    SKIP_WITHOUT_GAMEPADS();
    ASSERT_NO_FATAL_FAILURE(plugInPad());
    fly();
    push(SDL_CONTROLLER_BUTTON_BACK);
    EXPECT_TRUE(paused()) << "Back pauses as Start does";
    game.seconds(0.5);
    EXPECT_EQ(game.engine.time().timeScale, 0.0f);
    push(SDL_CONTROLLER_BUTTON_B);
    // Time runs again within the two frames of the push, while the panel is given another half
    // second before it must be gone.
    EXPECT_EQ(game.engine.time().timeScale, 1.0f) << "B on the pause panel resumes";
    game.seconds(0.5);
    EXPECT_FALSE(paused());
    push(SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(paused());
    push(SDL_CONTROLLER_BUTTON_START);
    game.seconds(0.5);
    ASSERT_FALSE(paused());

    // Held down on purpose: a pad that is gone sends no button-up, so the removal itself has to
    // release the fire button as well as pause the level.
    button(SDL_CONTROLLER_BUTTON_A, true);  // firing when the pad goes
    EXPECT_TRUE(get<Button>(kFire).isPressed());
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = padId;
    mapper.handle(removed);
    game.frames(1);
    EXPECT_TRUE(paused()) << "unplugged mid-level";
    EXPECT_FALSE(get<Button>(kFire).isPressed());
}

TEST_F(ChosenInput, AButtonCaughtForFireFiresAndAStillConfirms) {
    SKIP_WITHOUT_GAMEPADS();
    ASSERT_NO_FATAL_FAILURE(plugInPad());
    game.engine.input().bindings().catchNext(InputDevice::Gamepad, BoundInput::Fire);
    // Catching goes on past the d-pad press, so the X that follows is the button that gets bound.
    push(SDL_CONTROLLER_BUTTON_DPAD_UP);  // the d-pad keeps its job
    push(SDL_CONTROLLER_BUTTON_X);
    // Gamepad codes are SDL's button number plus one. SDL numbers X as 2, so the code is 3; A,
    // number 0, becomes 1, and no button has code 0.
    EXPECT_EQ(game.engine.input().bindings().code(InputDevice::Gamepad, BoundInput::Fire),
              SDL_CONTROLLER_BUTTON_X + 1);
    fly();
    button(SDL_CONTROLLER_BUTTON_X, true);
    EXPECT_TRUE(get<Button>(kFire).isPressed());
    button(SDL_CONTROLLER_BUTTON_X, false);
    button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_FALSE(get<Button>(kFire).isPressed()) << "A no longer fires";
    // Confirm is read while A is still down. Rebinding fire takes only the firing away from A, not
    // its part in the menus.
    EXPECT_TRUE(game.engine.input().isActionHeld(InputAction::Confirm));
    button(SDL_CONTROLLER_BUTTON_A, false);
}

TEST_F(ChosenInput, AHitRumblesTheGamepad) {
    SKIP_WITHOUT_GAMEPADS();
    ASSERT_NO_FATAL_FAILURE(plugInPad());
    mapper.rumble({0.5f, 0.1f});
    SDL_GameControllerUpdate();
    EXPECT_GE(rumbles.calls, 1);
    // Half of the 16-bit range is 0.5 × 65535 = 32767.5; the tolerance of 2 leaves room for
    // rounding either way.
    EXPECT_NEAR(rumbles.strongest, 32767, 2);
}

TEST_F(ChosenInput, TurningThePhoneUprightPausesTheLevelAndTurningBackResumesNothing) {
    mapper.setScreen(844, 390, Vec2(1.0f));
    fly();
    EXPECT_FALSE(mapper.showsTurnNotice());
    // Taller than wide now, which brings up the notice and pauses the level.
    mapper.setScreen(390, 844, Vec2(1.0f));
    game.frames(1);
    EXPECT_TRUE(mapper.showsTurnNotice());
    EXPECT_TRUE(paused());
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 3;
    // SDL gives finger positions as fractions of the window, so this touches the middle of the
    // screen. While the notice shows, the touch must not reach the game as a pointer event.
    finger.tfinger.x = finger.tfinger.y = 0.5f;
    mapper.handle(finger);
    game.frames(1);
    EXPECT_TRUE(game.engine.input().pointerEvents().empty());
    game.seconds(0.5);
    mapper.setScreen(844, 390, Vec2(1.0f));
    game.seconds(1.0);
    EXPECT_FALSE(mapper.showsTurnNotice());
    // Turning back removes only the notice. The pause stays until the player ends it, even after a
    // full second held sideways.
    EXPECT_TRUE(paused());
    EXPECT_EQ(game.engine.time().timeScale, 0.0f);
}

TEST_F(ChosenInput, ThePagesSafeAreaIsInCssPixelsAndBecomesCanvasPixels) {
    // Window units are multiplied by the scale handed to setScreen: 47 × 3 = 141 and 21 × 3 = 63.
    // Insets given in pixels, as in the second half, pass through unchanged, so 10 stays 10 at the
    // same scale.
    InputMapper::setSafeArea({47.0f, 0.0f, 47.0f, 21.0f}, InputMapper::InsetUnits::WindowUnits);
    mapper.setScreen(2532, 1170, Vec2(3.0f));
    EXPECT_EQ(game.engine.input().safeArea(), (SafeAreaInsets{141.0f, 0.0f, 141.0f, 63.0f}));
    InputMapper::setSafeArea({10.0f, 0.0f, 0.0f, 0.0f}, InputMapper::InsetUnits::Pixels);
    mapper.setScreen(2532, 1170, Vec2(3.0f));
    EXPECT_EQ(game.engine.input().safeArea(), (SafeAreaInsets{10.0f, 0.0f, 0.0f, 0.0f}));
}

// The game itself, upright from its first frame: it records every frame as one of no time (the
// game stands still), while the same run held sideways records none.
TEST(HeldUpright, TheGameStandsStillWhileTheNoticeShows) {
    SKIP_WITHOUT_PROCESSES();
    const testing_support::TestGame game;  // for its fresh folder
    const std::string dir = game.dataDir();
    for (const bool upright : {true, false}) {
        const std::string log = dir + (upright ? "/upright.log" : "/sideways.log");
        // Each run gets its own data folder, data1 or data2, so nothing the upright run saves can
        // affect the sideways one.
        const std::string command = std::string(QUORVANE_BINARY) +
                                    " --headless --scene Level1 --frames 30 --size " +
                                    (upright ? "390x844" : "844x390") + " --data-dir " + dir + "/data" +
                                    (upright ? "1" : "2") + " --record " + log + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::string error;
        const auto recorded = app::InputLog::read(log, error);
        ASSERT_TRUE(recorded) << error;
        int stillFrames = 0;
        for (const auto& e : recorded->events)
            if (e.kind == app::InputEvent::Kind::FrameSeconds && e.seconds == 0.0) ++stillFrames;
        // The two runs are held to different standards: upright needs at least one frame of zero
        // seconds among its 30, while sideways must have none at all.
        EXPECT_EQ(stillFrames > 0, upright);
    }
}
