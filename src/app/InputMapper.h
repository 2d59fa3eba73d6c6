#pragma once
// Turns SDL's input events into the engine's input: the mouse and every touch finger as separate
// pointers, the keyboard and gamepads as joystick directions and named actions.
//   arrows / WASD    joystick (and page left / right)
//   Space            fire            Shift    dash
//   Escape, phone Back   pause where something pauses, else back
//   Enter            confirm
//   gamepad          left stick and d-pad: joystick; A: fire, or confirm where nothing fires
//                    (and fire held, for when something does);
//                    B: dash, or back where nothing dashes; Start: pause (or back); Back: back;
//                    d-pad left / right and the shoulder buttons: page
// Where no joystick reads them, the arrows, WASD, the stick and the d-pad move the UI's focus.
// Gamepads can be plugged in and out while the game runs.
#include <SDL.h>

#include <array>
#include <vector>

#include "platform/core/Input.h"
#include "platform/core/Math.h"

namespace platform {
class Engine;
}

namespace app {

class InputMapper {
  public:
    /// Pointer id of the mouse; touch fingers get ids from 1 up, in the order they touch.
    static constexpr int kMousePointer = 0;
    /// Stick deflection (0..1) under which a gamepad stick reads as centred.
    static constexpr float kStickDeadZone = 0.25f;

    /// Feeds `engine`'s input and asks its running scene's UI where Escape should go.
    explicit InputMapper(platform::Engine& engine);
    ~InputMapper();
    InputMapper(const InputMapper&) = delete;
    InputMapper& operator=(const InputMapper&) = delete;

    /// The drawable size in pixels and its pixels per window coordinate (above 1 on high-DPI
    /// screens): mouse positions come in window coordinates, fingers as fractions of the window.
    void setScreen(int widthPixels, int heightPixels, platform::Vec2 pixelsPerWindowUnit);

    /// Maps one event; events that are not input are ignored.
    void handle(const SDL_Event& event);

    /// Lets go of every held key, button, stick and pointer (the window lost focus: their release
    /// would never arrive).
    void releaseAll();

    /// The window lost focus or the app went to the background: lets go of everything held and
    /// raises Suspend, on which a level opens its pause panel.
    void suspend();

    /// Gamepads open now.
    std::size_t gamepadCount() const { return pads_.size(); }

  private:
    enum Direction { Left, Right, Up, Down, kDirectionCount };
    struct Pad {
        SDL_GameController* controller = nullptr;
        SDL_JoystickID id = -1;
        platform::Vec2 stick{0.0f};
        std::array<bool, kDirectionCount> dpad{};
    };
    struct Finger {
        SDL_FingerID finger;
        int pointer;
        platform::Vec2 position;
    };

    void key(const SDL_KeyboardEvent& event, bool down);
    void mouseButton(const SDL_MouseButtonEvent& event, bool down);
    void mouseMotion(const SDL_MouseMotionEvent& event);
    void finger(const SDL_TouchFingerEvent& event);
    void padAdded(int deviceIndex);
    void padRemoved(SDL_JoystickID id);
    void padButton(const SDL_ControllerButtonEvent& event, bool down);
    void padAxis(const SDL_ControllerAxisEvent& event);
    Pad* findPad(SDL_JoystickID id);

    /// Counts holds per action, so that Space and a gamepad's A both holding fire release it only
    /// when both have let go.
    void press(platform::InputAction action);
    void release(platform::InputAction action);
    /// Escape and Start: pause where something in the scene answers to it, else back.
    platform::InputAction pauseOrBack() const;
    /// `action` where something in the scene answers to it, else `otherwise`.
    platform::InputAction unlessUntaken(platform::InputAction action, platform::InputAction otherwise) const;

    void updateKeyDirection();
    void updatePadDirection();
    platform::Vec2 mousePosition(int x, int y) const;

    platform::Engine& engine_;
    platform::Input& input_;
    int width_ = 1;
    int height_ = 1;
    platform::Vec2 pixelsPerWindowUnit_{1.0f};

    std::array<int, platform::kInputActionCount> holds_{};
    std::array<int, kDirectionCount> keyDirections_{};  // keys held per direction (arrow and WASD)
    // The action each held key or button started, so that its release ends that same action.
    std::array<platform::InputAction, SDL_NUM_SCANCODES> keyActions_{};
    std::array<bool, SDL_NUM_SCANCODES> keysDown_{};
    std::vector<std::pair<std::pair<SDL_JoystickID, int>, platform::InputAction>> padActions_;
    bool mouseDown_ = false;
    platform::Vec2 mouseAt_{0.0f};
    std::vector<Finger> fingers_;
    std::vector<Pad> pads_;
};

}  // namespace app
