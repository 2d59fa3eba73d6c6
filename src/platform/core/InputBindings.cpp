/*
 * Holds a table of codes per device, indexed by device and then input, beside the defaults it can
 * return to. assign() keeps a code on one input by swapping, while setCodes() and setDefaults()
 * store their tables without looking for duplicates. Rebinding starts with catchNext() and ends
 * either in cancelCatch() or in caught(), which passes the code to assign().
 */
#include "platform/core/InputBindings.h"

#include <algorithm>

namespace platform {

namespace {
std::size_t at(InputDevice device) {
    return static_cast<std::size_t>(device);
}
std::size_t at(BoundInput input) {
    return static_cast<std::size_t>(input);
}
}  // namespace

std::span<const std::string_view> enumNames(BoundInput) {
    static constexpr std::array<std::string_view, kBoundInputCount> kNames{
        "steerUp", "steerDown", "steerLeft", "steerRight", "fire", "dash", "pause"};
    return kNames;
}

std::span<const std::string_view> enumNames(InputDevice) {
    static constexpr std::array<std::string_view, 2> kNames{"keys", "gamepad"};
    return kNames;
}

int InputBindings::code(InputDevice device, BoundInput input) const {
    return codes_[at(device)][at(input)];
}

std::optional<BoundInput> InputBindings::inputFor(InputDevice device, int code) const {
    if (code == kNone) return std::nullopt;
    const Codes& codes = codes_[at(device)];
    // Should a loaded table hold a code twice, the input declared first wins.
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == code) return static_cast<BoundInput>(i);
    return std::nullopt;
}

void InputBindings::assign(InputDevice device, BoundInput input, int code) {
    Codes& codes = codes_[at(device)];
    const int old = codes[at(input)];
    // With fire on 5 and dash on 7, giving 7 to fire leaves dash on 5. kNone has no holder, so
    // unbinding one input leaves the others alone.
    if (const auto holder = inputFor(device, code); holder && *holder != input) codes[at(*holder)] = old;
    codes[at(input)] = code;
    ++changes_;
}

void InputBindings::setDefaults(const Codes& keys, const Codes& buttons) {
    defaults_ = {keys, buttons};
    resetToDefaults();
}

void InputBindings::resetToDefaults() {
    codes_ = defaults_;
    ++changes_;
}

const InputBindings::Codes& InputBindings::codes(InputDevice device) const {
    return codes_[at(device)];
}

void InputBindings::setCodes(InputDevice device, const Codes& codes) {
    codes_[at(device)] = codes;
    ++changes_;
}

std::string InputBindings::nameOf(InputDevice device, int code) const {
    if (code == kNone) return "NONE";
    if (namer_) {
        std::string name = namer_(device, code);
        // An empty name from the namer falls back to the digits.
        if (!name.empty()) return name;
    }
    return std::to_string(code);
}

void InputBindings::catchNext(InputDevice device, BoundInput input) {
    catching_ = Catch{device, input};
    ++changes_;
}

void InputBindings::cancelCatch() {
    if (!catching_) return;
    catching_.reset();
    ++changes_;
}

void InputBindings::caught(int code) {
    if (!catching_) return;
    // Copied before the reset, which ends the stored catch that assign() still needs; assign()
    // also counts the change.
    const Catch c = *catching_;
    catching_.reset();
    assign(c.device, c.input, code);
}

}  // namespace platform
