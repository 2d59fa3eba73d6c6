#pragma once
// The keys and gamepad buttons a player has chosen for the game's own inputs. The codes are the
// front end's own key and button numbers (opaque here), and so are their names: the front end
// sets the defaults and the namer, reads the table when it maps a key, and catches the next key
// or button when the settings screen asks it to; the settings screen shows the names and saves
// the table. A key or button does one thing: giving it to a second input takes it from the first.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

/// The inputs a player may put on other keys and buttons.
enum class BoundInput : std::uint8_t { SteerUp, SteerDown, SteerLeft, SteerRight, Fire, Dash, Pause };
constexpr int kBoundInputCount = 7;
/// Scene-file names: "steerUp", "steerDown", "steerLeft", "steerRight", "fire", "dash", "pause".
std::span<const std::string_view> enumNames(BoundInput);

enum class InputDevice : std::uint8_t { Keys, Gamepad };
std::span<const std::string_view> enumNames(InputDevice);

class InputBindings {
  public:
    using Codes = std::array<int, kBoundInputCount>;
    /// The code of no key or button.
    static constexpr int kNone = 0;

    /// The code bound to `input` on `device`; kNone when nothing is.
    int code(InputDevice device, BoundInput input) const;
    /// The input that `code` is bound to on `device`, or nothing (kNone is bound to nothing).
    std::optional<BoundInput> inputFor(InputDevice device, int code) const;

    /// Binds `code` to `input`. An input of the same device that had `code` takes the code
    /// `input` had before, so the two swap.
    void assign(InputDevice device, BoundInput input, int code);
    /// The front end's defaults, which the table also takes now.
    void setDefaults(const Codes& keys, const Codes& buttons);
    void resetToDefaults();
    const Codes& codes(InputDevice device) const;
    /// Takes a whole table (a saved one), as it is.
    void setCodes(InputDevice device, const Codes& codes);

    /// The front end's name for a code, such as "SPACE" or "A"; "NONE" for kNone, and the code in
    /// digits until a namer is set.
    void setNamer(std::function<std::string(InputDevice, int)> namer) { namer_ = std::move(namer); }
    std::string nameOf(InputDevice device, int code) const;

    /// Asks the front end to bind the next key (or gamepad button) the player presses to `input`.
    void catchNext(InputDevice device, BoundInput input);
    void cancelCatch();
    struct Catch {
        InputDevice device;
        BoundInput input;
    };
    /// What the front end is waiting for, if anything.
    std::optional<Catch> catching() const { return catching_; }
    /// The front end's answer: `code` was pressed on the device being caught; it is bound and the
    /// catch ends.
    void caught(int code);

    /// Counts every change of the table and of the catch, so that a screen knows when to refresh.
    std::uint32_t changes() const { return changes_; }

  private:
    std::array<Codes, 2> codes_{};
    std::array<Codes, 2> defaults_{};
    std::function<std::string(InputDevice, int)> namer_;
    std::optional<Catch> catching_;
    std::uint32_t changes_ = 0;
};

}  // namespace platform
