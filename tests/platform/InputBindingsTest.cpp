// The keys and buttons the player chooses, and the pulses the game asks the player's hands for.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/Haptics.h"
#include "platform/core/InputBindings.h"

namespace {

using namespace platform;

// Keys numbered 10 + the input, buttons 20 + the input; the pad has no steering.
InputBindings withDefaults() {
    InputBindings bindings;
    InputBindings::Codes keys{}, buttons{};
    // Key codes follow the order of the inputs, so Fire at index 4 gets 14, Dash 15 and Pause 16.
    // The numbers expected in the tests below depend on that order.
    for (int i = 0; i < kBoundInputCount; ++i) keys[static_cast<std::size_t>(i)] = 10 + i;
    buttons[static_cast<std::size_t>(BoundInput::Fire)] = 24;
    buttons[static_cast<std::size_t>(BoundInput::Dash)] = 25;
    bindings.setDefaults(keys, buttons);
    return bindings;
}

TEST(InputBindings, AKeyDoesOneThingSoGivingItToASecondInputSwapsTheTwo) {
    InputBindings b = withDefaults();
    // No input holds 99 yet, so there is nothing to swap and Fire's old code 14 goes free.
    b.assign(InputDevice::Keys, BoundInput::Fire, 99);
    EXPECT_EQ(b.code(InputDevice::Keys, BoundInput::Fire), 99);
    EXPECT_EQ(b.inputFor(InputDevice::Keys, 14), std::nullopt) << "the old key of fire is free";

    b.assign(InputDevice::Keys, BoundInput::Dash, 99);  // fire's key, given to dash
    EXPECT_EQ(b.code(InputDevice::Keys, BoundInput::Dash), 99);
    EXPECT_EQ(b.code(InputDevice::Keys, BoundInput::Fire), 15) << "fire takes dash's old key";

    // The devices are apart: a button with a key's number takes nothing from the keys.
    b.assign(InputDevice::Gamepad, BoundInput::Fire, 15);
    EXPECT_EQ(b.code(InputDevice::Keys, BoundInput::Fire), 15);
    EXPECT_EQ(b.inputFor(InputDevice::Gamepad, InputBindings::kNone), std::nullopt) << "none is no key";

    // The reset names no device and restores both: Fire's key goes from 15 back to 14, and its
    // button from 15 back to 24.
    b.resetToDefaults();
    EXPECT_EQ(b.code(InputDevice::Keys, BoundInput::Fire), 14);
    EXPECT_EQ(b.code(InputDevice::Gamepad, BoundInput::Fire), 24);
}

TEST(InputBindings, ACatchBindsTheNextKeyOnceAndCountsAsAChange) {
    InputBindings b = withDefaults();
    // The empty name for 99 makes nameOf fall back to the number itself as text.
    b.setNamer([](InputDevice device, int code) {
        return code == 99 ? std::string() : (device == InputDevice::Keys ? "K" : "B") + std::to_string(code);
    });
    const auto before = b.changes();
    b.catchNext(InputDevice::Gamepad, BoundInput::Dash);
    ASSERT_TRUE(b.catching());
    EXPECT_EQ(b.catching()->input, BoundInput::Dash);
    // Starting a catch already raises the count, before any code has arrived.
    EXPECT_GT(b.changes(), before);
    b.caught(26);
    EXPECT_FALSE(b.catching());
    EXPECT_EQ(b.code(InputDevice::Gamepad, BoundInput::Dash), 26);
    b.caught(27);  // nothing is waiting
    EXPECT_EQ(b.code(InputDevice::Gamepad, BoundInput::Dash), 26);

    // A cancelled catch must leave the old binding in place, here 10 + 6 = 16 for Pause.
    b.catchNext(InputDevice::Keys, BoundInput::Pause);
    b.cancelCatch();
    EXPECT_FALSE(b.catching());
    EXPECT_EQ(b.code(InputDevice::Keys, BoundInput::Pause), 16);

    EXPECT_EQ(b.nameOf(InputDevice::Keys, 16), "K16");
    EXPECT_EQ(b.nameOf(InputDevice::Gamepad, 26), "B26");
    EXPECT_EQ(b.nameOf(InputDevice::Keys, 99), "99") << "a code the front end cannot name";
    EXPECT_EQ(b.nameOf(InputDevice::Keys, InputBindings::kNone), "NONE");
}

// Strength and length merge separately, so the pulse can mix requests: 0.9 comes from the second
// one and 0.5 from the first.
TEST(Haptics, AFramesRequestsMergeIntoTheStrongestAndLongestAndNonsenseAsksForNothing) {
    Haptics haptics;
    EXPECT_FALSE(haptics.take());
    haptics.request({0.3f, 0.5f});
    haptics.request({0.9f, 0.1f});
    // Had this request or the next been merged, the strength would exceed 0.9 or the length would
    // reach 1.0, and the checks below would fail.
    haptics.request({2.0f, 0.0f});  // no length: nothing
    haptics.request({NAN, 1.0f});
    const auto pulse = haptics.take();
    ASSERT_TRUE(pulse);
    EXPECT_FLOAT_EQ(pulse->strength, 0.9f);
    EXPECT_FLOAT_EQ(pulse->seconds, 0.5f);
    EXPECT_FALSE(haptics.take()) << "taken once";
    // Out of range but finite, so it is kept and its strength of 5 is cut to 1. It also shows that
    // requests work again after a take.
    haptics.request({5.0f, 9.0f});
    EXPECT_FLOAT_EQ(haptics.take()->strength, 1.0f);
}

}  // namespace
