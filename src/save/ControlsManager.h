#pragma once
// The player's choice of controls, kept in the save key "controls", and the keys and gamepad
// buttons they have chosen, kept in "key_bindings". Static: the level's controls, the camera
// shake, the vibration and the settings screen read them.
//
// "controls" is an array of 7 integers: stick (0 fixed, 1 floating), dead zone step, hand (0
// right-handed, 1 left-handed), size step, opacity step, vibration (0 off, 1 on), screen shake
// (0 off, 1 on). Without a file every choice is as the game has always played: a fixed stick with
// no dead zone on the left, controls at full size and full strength, screen shake on; vibration,
// which came later, is on. An entry that is missing or out of range takes its default; nothing is
// written until the player changes a choice.
//
// "key_bindings" holds the front end's key codes for each bound input, then its gamepad button
// codes (14 integers in the order of platform::BoundInput); without it the front end's defaults
// hold.
#include <array>
#include <optional>

#include "platform/core/InputBindings.h"

namespace game {

struct ControlChoices {
    static constexpr int kSteps = 4;
    /// The dead zone of each step, as a share of the stick's radius.
    static constexpr std::array<float, kSteps> kDeadZones{0.0f, 0.1f, 0.2f, 0.3f};
    /// The size of the stick and the fire and dash buttons at each step, against their size in
    /// the scene.
    static constexpr std::array<float, kSteps> kSizes{0.8f, 1.0f, 1.2f, 1.4f};
    /// How strongly the stick and buttons are drawn at each step.
    static constexpr std::array<float, kSteps> kOpacities{0.4f, 0.6f, 0.8f, 1.0f};

    bool floatingStick = false;
    int deadZoneStep = 0;
    bool leftHanded = false;
    int sizeStep = 1;
    int opacityStep = kSteps - 1;
    bool vibration = true;
    bool screenShake = true;

    float deadZone() const { return kDeadZones[static_cast<std::size_t>(deadZoneStep)]; }
    float size() const { return kSizes[static_cast<std::size_t>(sizeStep)]; }
    float opacity() const { return kOpacities[static_cast<std::size_t>(opacityStep)]; }

    bool operator==(const ControlChoices&) const = default;
};

class ControlsManager {
  public:
    /// The choices; the first use loads "controls". Callers change them and then call SaveData.
    static ControlChoices& choices();
    /// Keeps every step in range, then writes "controls".
    static void SaveData();

    /// The stored bindings, or nothing when there are none (or they are not 14 integers, which is
    /// logged as an unusable file).
    static std::optional<std::array<platform::InputBindings::Codes, 2>> storedBindings();
    /// Puts the stored bindings, if any, into `bindings`.
    static void applyStoredBindings(platform::InputBindings& bindings);
    /// Writes `bindings` to "key_bindings".
    static void SaveBindings(const platform::InputBindings& bindings);
};

}  // namespace game
