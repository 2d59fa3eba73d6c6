// The controls page of the shipped settings, worked by taps and keys: what it shows, what each
// toggle and step saves, and the keys-and-buttons page's catch; and the title's line for what the
// front end has to tell the player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/AppInfo.h"
#include "platform/core/Input.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiControls.h"
#include "save/ControlsManager.h"
#include "save/NrbfCodec.h"
#include "save/SaveBytes.h"
#include "save/SerializationManager.h"
#include "support/ShippedContent.h"
#include "support/TestGame.h"

namespace {

using namespace platform;
using game::ControlsManager;
using game::SerializationManager;

// Both prefixes end in a slash so that a row's name can follow directly. Uses that add a literal
// wrap the prefix in std::string first, because two character pointers cannot be added.
constexpr const char* kPage = "Canvas/ControlsPanel/";
constexpr const char* kKeys = "Canvas/KeysPanel/";

class ControlsPage : public ::testing::Test {
  protected:
    void SetUp() override { testing_support::useShippedScenes(game); }

    // The 1.1 s outlast the one-second fade from black. A failed ASSERT here leaves this helper
    // but not the test that called it.
    void open(const std::string& name) {
        ASSERT_TRUE(game.engine.loadSceneNow(name)) << game.engine.lastLoadError().value_or("");
        game.seconds(1.1);
    }
    /// The menu, then settings, then its controls page, by taps.
    void openPage() {
        open("Menu");
        tap("Canvas/MenuPanel/Settings");
        tap("Canvas/SettingsPanel/Controls");
        ASSERT_TRUE(object("Canvas/ControlsPanel").isActiveInScene());
    }
    // Throws on a missing path, since an ASSERT cannot be used in a function that returns a value.
    // The test framework reports the exception as a failure of the running test.
    SceneObject& object(const std::string& path) {
        SceneObject* o = game.scene().find(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    // Press and release are both queued before the frame runs, so one frame sees the complete tap.
    // The position is worked out from the current layout each time.
    void tap(const std::string& path) {
        const Vec2 at = game.scene().system<platform::UiSystem>().screenCenter(object(path));
        game.engine.input().pointerDown(1, at);
        game.engine.input().pointerUp(1, at);
        game.frames(1);
    }
    void key(InputAction action) {
        game.engine.input().actionDown(action);
        game.engine.input().actionUp(action);
        game.frames(1);
    }
    const std::string& text(const std::string& path) { return object(path).findComponent<Text>()->text; }
    bool isOn(const std::string& row) {
        return object(kPage + row + "/Toggle").findComponent<Toggle>()->isOn();
    }
    // Gives an empty list both when there is no record and when the record holds another type, so
    // a caller cannot tell the two apart.
    std::vector<int> stored(const std::string& key) {
        const auto value = SerializationManager::inspect(key).value;
        const auto* ints = value ? std::get_if<std::vector<int>>(&*value) : nullptr;
        return ints ? *ints : std::vector<int>{};
    }

    testing_support::TestGame game;
};

}  // namespace

TEST_F(ControlsPage, ItShowsTheSavedChoicesAndOpeningItWritesNothing) {
    // The order is floating, dead zone, left-handed, size, opacity, vibration, shake. Dead zone 2
    // shows as 20%, size 3 as 140% and opacity 1 as 60%.
    SerializationManager::Save("controls", std::vector<int>{1, 2, 0, 3, 1, 0, 1});
    const auto before = save_tests::readBytes(SerializationManager::pathFor("controls"));
    openPage();
    EXPECT_TRUE(isOn("Floating"));
    EXPECT_FALSE(isOn("LeftHanded"));
    EXPECT_FALSE(isOn("Vibration"));
    EXPECT_TRUE(isOn("Shake"));
    EXPECT_EQ(text(std::string(kPage) + "DeadZone/Value"), "20%");
    EXPECT_EQ(text(std::string(kPage) + "Size/Value"), "140%");
    EXPECT_EQ(text(std::string(kPage) + "Opacity/Value"), "60%");
    // Compares the raw bytes, so a change in how the record is encoded would show as well as a
    // change of value.
    EXPECT_EQ(save_tests::readBytes(SerializationManager::pathFor("controls")), before);
}

TEST_F(ControlsPage, EachToggleAndStepSavesEveryChoiceAndTheStepsStopAtTheirEnds) {
    openPage();
    EXPECT_TRUE(stored("controls").empty()) << "no record until something changes";
    EXPECT_EQ(text(std::string(kPage) + "DeadZone/Value"), "NONE");
    tap(std::string(kPage) + "Floating/Toggle");
    // One toggle writes all seven entries, the untouched ones with their defaults.
    EXPECT_EQ(stored("controls"), (std::vector<int>{1, 0, 0, 1, 3, 1, 1}));
    tap(std::string(kPage) + "LeftHanded/Toggle");
    tap(std::string(kPage) + "Vibration/Toggle");
    tap(std::string(kPage) + "Shake/Toggle");
    EXPECT_EQ(stored("controls"), (std::vector<int>{1, 0, 1, 1, 3, 0, 0}));

    tap(std::string(kPage) + "DeadZone/More");
    EXPECT_EQ(text(std::string(kPage) + "DeadZone/Value"), "10%");
    tap(std::string(kPage) + "DeadZone/Less");
    // The step must stop at 0 and not wrap round to the largest dead zone.
    tap(std::string(kPage) + "DeadZone/Less");  // already at none
    EXPECT_EQ(text(std::string(kPage) + "DeadZone/Value"), "NONE");
    // Size starts at step 1 and ends at step 3, so two of the five taps count and the other three
    // must change nothing.
    for (int i = 0; i < 5; ++i) tap(std::string(kPage) + "Size/More");
    EXPECT_EQ(text(std::string(kPage) + "Size/Value"), "140%");
    tap(std::string(kPage) + "Opacity/Less");
    EXPECT_EQ(text(std::string(kPage) + "Opacity/Value"), "80%");
    // Against the record above, size went from 1 to 3 and opacity from 3 to 2, while the dead zone
    // is back at 0.
    EXPECT_EQ(stored("controls"), (std::vector<int>{1, 0, 1, 3, 2, 0, 0}));
    EXPECT_EQ(ControlsManager::choices().size(), 1.4f) << "what a level reads";
}

TEST_F(ControlsPage, BackGoesFromTheKeysToTheControlsToTheSettings) {
    openPage();
    tap(std::string(kPage) + "Keys");
    ASSERT_TRUE(object("Canvas/KeysPanel").isActiveInScene());
    EXPECT_FALSE(object("Canvas/ControlsPanel").isActiveInScene());
    // Each press closes one page only; a press that closed both would already show the settings
    // here.
    key(InputAction::Back);
    EXPECT_TRUE(object("Canvas/ControlsPanel").isActiveInScene());
    key(InputAction::Back);
    EXPECT_TRUE(object("Canvas/SettingsPanel").isActiveInScene());
    EXPECT_FALSE(object("Canvas/ControlsPanel").isActiveInScene());
}

TEST_F(ControlsPage, AKeyButtonWaitsForTheNextKeyAndLeavingThePageStopsWaiting) {
    InputBindings& bindings = game.engine.input().bindings();
    // Seven key codes, then seven pad codes, in the same action order. Fire is at index 4 (105 and
    // 201) and dash at index 5 (106 and 202). Fixed codes make the labels below independent of the
    // platform's own defaults.
    bindings.setDefaults({101, 102, 103, 104, 105, 106, 107}, {0, 0, 0, 0, 201, 202, 0});
    openPage();
    tap(std::string(kPage) + "Keys");
    const std::string fire = std::string(kKeys) + "Fire/Key";
    EXPECT_EQ(text(fire + "/Label"), "105");
    tap(fire);
    EXPECT_EQ(text(fire + "/Label"), "PRESS A KEY");
    ASSERT_TRUE(bindings.catching());
    // Stands in for the front end reporting a key. As 106 already belongs to dash, fire takes it
    // and dash receives fire's old 105, so no key serves two actions.
    bindings.caught(106);  // the front end saw the dash key: the two swap
    game.frames(1);
    EXPECT_EQ(text(fire + "/Label"), "106");
    EXPECT_EQ(text(std::string(kKeys) + "Dash/Key/Label"), "105");
    // The record holds the keys followed by the pad codes, 14 numbers in all. Only indexes 4 and 5
    // have changed places.
    EXPECT_EQ(stored("key_bindings"),
              (std::vector<int>{101, 102, 103, 104, 106, 105, 107, 0, 0, 0, 0, 201, 202, 0}));

    tap(std::string(kKeys) + "Fire/Pad");
    EXPECT_EQ(text(std::string(kKeys) + "Fire/Pad/Label"), "PRESS BUTTON");
    tap(std::string(kKeys) + "Back");
    // A catch left waiting would take the next key pressed elsewhere as a new binding.
    EXPECT_FALSE(bindings.catching()) << "the page closed: nothing waits";
    tap(std::string(kPage) + "Keys");
    tap(std::string(kKeys) + "Reset");
    EXPECT_EQ(text(fire + "/Label"), "105");
    EXPECT_EQ(stored("key_bindings")[4], 105);
}

TEST_F(ControlsPage, TheTitleTellsTheFrontEndsLineOnceALaunch) {
    SerializationManager::Save("start_animation", true);
    // Looks the text up on every call, because each open() replaces the scene and a kept pointer
    // would dangle.
    auto shown = [this] {
        const auto* line = object("Canvas/Notice").findComponent<Text>();
        return line->enabled() ? line->text : std::string("(hidden)");
    };
    open("Title");
    EXPECT_EQ(shown(), "(hidden)") << "nothing to tell";
    AppInfo::setNotice("Progress will not be kept in this browser.");
    game.frames(1);
    EXPECT_EQ(shown(), "Progress will not be kept in this browser.") << "told while up";
    // A title left before the player could read it (the first launch's, which goes straight on
    // to the intro) does not use the line up.
    open("Title");
    EXPECT_EQ(shown(), "Progress will not be kept in this browser.")
        << "the last title had it up a frame: told again";
    // This title has now been up for 1.1 s from open() plus 1.0 s here. The one before it had the
    // line for a single frame, which was too short to count.
    game.seconds(1.0);
    open("Title");
    EXPECT_EQ(shown(), "(hidden)") << "once a launch, once it has been up long enough";
    // A different line has to be shown even though the launch has already used up the first one.
    AppInfo::setNotice("Progress can't be saved here.");
    open("Title");
    EXPECT_EQ(shown(), "Progress can't be saved here.") << "a new line is told too";
}
