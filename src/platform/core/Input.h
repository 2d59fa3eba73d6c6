#pragma once
// Input gathered by the front end (pointers, keys, gamepad) for the UI to route each frame.
// Pointers are the mouse and each touch finger, told apart by id, at positions in screen pixels
// (origin at the top left, y down). Keys and gamepad buttons arrive as named actions; the
// arrows, WASD and a gamepad stick arrive as joystick sources. The events queue up between frames
// and the scene's UI takes them, in the order they came, at the start of the next frame.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/InputBindings.h"
#include "platform/core/Math.h"

namespace platform {

/// The named actions that keys and gamepad buttons raise and that a control can answer to.
/// Suspend comes when the window loses focus or the app goes to the background.
enum class InputAction : std::uint8_t {
    None,
    Fire,
    Dash,
    Pause,
    Back,
    Confirm,
    PageLeft,
    PageRight,
    Suspend
};
/// Scene-file names of the actions: "none", "fire", "dash", "pause", "back", "confirm", "pageLeft",
/// "pageRight", "suspend".
std::span<const std::string_view> enumNames(InputAction);
constexpr int kInputActionCount = 9;

/// Devices other than pointers that drive the on-screen joystick.
enum class JoystickSource : std::uint8_t { Keys, Gamepad };
constexpr int kJoystickSourceCount = 2;

struct PointerEvent {
    enum class Kind : std::uint8_t { Down, Move, Up };
    Kind kind;
    int id;
    Vec2 position;  ///< screen pixels
};

struct ActionEvent {
    InputAction action;
    bool down;  ///< true when the key or button went down, false when it came up
};

/// Strips along the screen's edges that the UI keeps clear (a phone's notch, rounded corners and
/// home bar), in screen pixels. The world is still drawn under them.
struct SafeAreaInsets {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    bool operator==(const SafeAreaInsets&) const = default;
};

class Input {
  public:
    Input();

    /// The window's (or offscreen surface's) size in pixels; 1920 x 1080 until the front end says.
    void setScreenSize(int widthPixels, int heightPixels);
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    /// Taller than wide.
    bool screenIsPortrait() const { return screenHeight_ > screenWidth_; }

    /// The strips the UI keeps clear, in screen pixels; none until the front end says. Negative or
    /// not finite values read as 0, and insets that would leave less than a quarter of the
    /// screen's width or height are cut down so that at least that much stays.
    void setSafeArea(SafeAreaInsets insets);
    /// The insets as set, cut to fit the current screen (see setSafeArea).
    SafeAreaInsets safeArea() const;

    // Fed by the front end; each call queues one event for the next frame.
    void pointerDown(int id, Vec2 screenPosition);
    void pointerMove(int id, Vec2 screenPosition);
    void pointerUp(int id, Vec2 screenPosition);
    /// A key or button of `action` went down; a repeat while it is held is ignored.
    void actionDown(InputAction action);
    void actionUp(InputAction action);
    bool isActionHeld(InputAction action) const;

    /// True from a key or gamepad push or confirm until the next pointer press: the UI shows its
    /// focus meanwhile. Kept across scene loads.
    bool showsFocus = false;

    /// Sets the direction a device gives the joystick, each axis in -1..1 (y up); zero at rest.
    void setJoystickSource(JoystickSource source, Vec2 direction);
    /// The sum of every source, shortened to length 1 when longer.
    Vec2 joystickSourceDirection() const;
    /// The direction `source` gives now, as last set.
    Vec2 joystickSource(JoystickSource source) const { return sources_[static_cast<std::size_t>(source)]; }
    /// Each new push of the sources past half way since the last frame, as the axis direction
    /// pushed most (a unit vector, y up): a held push counts once, however long it is held.
    std::span<const Vec2> navigationPushes() const { return pushes_; }

    /// The keys and gamepad buttons the player has chosen (the front end maps with them).
    InputBindings& bindings() { return bindings_; }
    const InputBindings& bindings() const { return bindings_; }

    // Engine side.
    std::span<const PointerEvent> pointerEvents() const { return pointers_; }
    std::span<const ActionEvent> actionEvents() const { return actions_; }
    /// Drops the queued events (after the UI took them); keeps the buffers for the next frame.
    void clearEvents();

  private:
    int screenWidth_ = 1920;
    int screenHeight_ = 1080;
    SafeAreaInsets safeArea_;
    InputBindings bindings_;
    std::vector<PointerEvent> pointers_;
    std::vector<ActionEvent> actions_;
    std::array<bool, kInputActionCount> held_{};
    std::array<Vec2, kJoystickSourceCount> sources_{};
    std::vector<Vec2> pushes_;
    int pushedAxis_ = -1;
};

}  // namespace platform
