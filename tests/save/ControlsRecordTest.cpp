// The player's choice of controls ("controls") and keys ("key_bindings"): today's defaults without
// a file, what a file of this or another build holds, and what a change writes.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/InputBindings.h"
#include "save/ControlsManager.h"
#include "save/NrbfCodec.h"
#include "save/SaveBytes.h"
#include "save/SerializationManager.h"
#include "support/TestGame.h"

using namespace save_tests;
using game::ControlChoices;
using game::ControlsManager;
using game::SerializationManager;

namespace {

// Each test gets its own game, and its files are planted and read back through the codec rather
// than through ControlsManager, so what is checked is the record on disk and not the manager's
// memory of it.
class ControlsRecord : public ::testing::Test {
  protected:
    testing_support::TestGame game;

    static std::string file(const std::string& key) { return SerializationManager::pathFor(key); }
    static void store(const std::string& key, std::vector<int> values) {
        writeBytes(file(key), game::encodeNrbf(values));
    }
    // A missing file, bytes that do not decode and a value of another type all come back as an
    // empty vector, so a comparison with the expected integers fails instead of throwing.
    static std::vector<int> stored(const std::string& key) {
        const auto bytes = readBytes(file(key));
        const auto value = bytes ? game::decodeNrbf(*bytes) : std::nullopt;
        const auto* ints = value ? std::get_if<std::vector<int>>(&*value) : nullptr;
        return ints ? *ints : std::vector<int>{};
    }
};

}  // namespace

TEST_F(ControlsRecord, WithoutAFileTheControlsAreAsTheGameHasAlwaysPlayedAndNothingIsWritten) {
    const ControlChoices& c = ControlsManager::choices();
    EXPECT_FALSE(c.floatingStick);
    EXPECT_EQ(c.deadZone(), 0.0f);
    EXPECT_FALSE(c.leftHanded);
    EXPECT_EQ(c.size(), 1.0f);
    EXPECT_EQ(c.opacity(), 1.0f);
    EXPECT_TRUE(c.screenShake);
    EXPECT_TRUE(c.vibration);
    // Reading the choices must not create the file.
    EXPECT_FALSE(exists(file("controls")));
}

TEST_F(ControlsRecord, AStoredRecordIsReadAndEachEntryOutOfRangeOrMissingTakesItsDefault) {
    // The integers stand in the order of the fields of ControlChoices. In the second case 2 gives
    // false and 7 gives true: a flag other than 0 or 1 takes its default, not its truth value. In
    // the last, the two extra integers are ignored.
    const struct {
        const char* name;
        std::vector<int> file;
        ControlChoices expected;
    } cases[] = {
        {"every choice away from its default", {1, 3, 1, 0, 0, 0, 0}, {true, 3, true, 0, 0, false, false}},
        {"steps off their tables and flags that are neither 0 nor 1",
         {2, 4, -1, 9, -3, 7, 1},
         {false, 0, false, 1, 3, true, true}},
        {"an older record, shorter", {1, 2}, {true, 2, false, 1, 3, true, true}},
        {"a newer record, longer", {0, 1, 1, 2, 2, 1, 0, 5, 5}, {false, 1, true, 2, 2, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new game for each case, with the file stored before choices() is asked, keeps the
        // previous case's values from answering.
        testing_support::TestGame fresh;
        store("controls", c.file);
        EXPECT_EQ(ControlsManager::choices(), c.expected);
    }
}

TEST_F(ControlsRecord, AChangeWritesAllSevenChoices) {
    ControlsManager::choices().leftHanded = true;
    ControlsManager::choices().sizeStep = 3;
    ControlsManager::SaveData();
    // Only the third and fourth entries differ from the defaults 0, 0, 0, 1, 3, 1, 1; untouched
    // choices are written too.
    EXPECT_EQ(stored("controls"), (std::vector<int>{0, 0, 1, 3, 3, 1, 1}));
}

TEST_F(ControlsRecord, KeyBindingsAreStoredWholeAndAnythingButFourteenIntegersIsSetAside) {
    platform::InputBindings bindings;
    // Fire is the fifth entry of the first set, hence 5 here and 50 in the same place of the
    // stored fourteen: seven keys, then the seven of the second set.
    bindings.setDefaults({1, 2, 3, 4, 5, 6, 7}, {0, 0, 0, 0, 8, 9, 0});
    ControlsManager::applyStoredBindings(bindings);
    EXPECT_EQ(bindings.code(platform::InputDevice::Keys, platform::BoundInput::Fire), 5)
        << "no file: defaults";

    bindings.assign(platform::InputDevice::Keys, platform::BoundInput::Fire, 50);
    ControlsManager::SaveBindings(bindings);
    EXPECT_EQ(stored("key_bindings"), (std::vector<int>{1, 2, 3, 4, 50, 6, 7, 0, 0, 0, 0, 8, 9, 0}));

    // A second object with the same defaults can get 50 only from the file.
    platform::InputBindings later;
    later.setDefaults({1, 2, 3, 4, 5, 6, 7}, {0, 0, 0, 0, 8, 9, 0});
    ControlsManager::applyStoredBindings(later);
    EXPECT_EQ(later.code(platform::InputDevice::Keys, platform::BoundInput::Fire), 50);

    // Unlike a short controls record, a short one here is refused whole, so Fire stays at its
    // default.
    store("key_bindings", {1, 2, 3});
    platform::InputBindings damaged;
    damaged.setDefaults({1, 2, 3, 4, 5, 6, 7}, {});
    ControlsManager::applyStoredBindings(damaged);
    EXPECT_EQ(damaged.code(platform::InputDevice::Keys, platform::BoundInput::Fire), 5);
    // One error in the whole test: neither the absent file nor the complete one may log it.
    EXPECT_EQ(game.log.count(platform::LogLevel::Error, "Can't load file on path" + file("key_bindings")), 1);
}
