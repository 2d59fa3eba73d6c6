// The title, intro and main menu as the game ships them, played through taps and keys: the panels,
// the story button's fades, the settings toggles and their record, and a first launch from the
// intro to the level selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/Fader.h"
#include "menus/Settings.h"
#include "platform/core/AppInfo.h"
#include "platform/core/Audio.h"
#include "platform/core/Input.h"
#include "platform/core/Quality.h"
#include "platform/ui/PanelGroup.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiControls.h"
#include "save/NrbfCodec.h"
#include "save/SaveBytes.h"
#include "save/SerializationManager.h"
#include "services/AudioManager.h"
#include "support/ShippedContent.h"
#include "support/TestGame.h"

namespace {

using namespace platform;
using game::AudioManager;
using game::SerializationManager;
using testing_support::TestGame;

// Each test opens its own first scene, since what the saves hold at that moment can decide what
// the scene does; SetUp() only registers the shipped scenes. The helpers that touch objects or
// sounds act on the active scene and on AudioManager::instance, so they need a loaded scene first.
class MenuScreens : public ::testing::Test {
  protected:
    void SetUp() override { testing_support::useShippedScenes(game); }

    /// Loads `name` as a scene change does and lets its fade-in finish.
    void open(const std::string& name) {
        ASSERT_TRUE(game.engine.loadSceneNow(name)) << game.engine.lastLoadError().value_or("");
        game.seconds(1.1);
    }
    SceneObject& object(const std::string& path) {
        SceneObject* o = game.scene().find(path);
        EXPECT_TRUE(o) << path;
        return *o;
    }
    bool shows(const std::string& path) { return object(path).isActiveInScene(); }
    /// A finger's tap on the middle of the object at `path`, then a frame.
    void tap(const std::string& path) {
        const Vec2 at = game.scene().system<platform::UiSystem>().screenCenter(object(path));
        // Down and up both reach the input before the one frame runs, so a whole tap is handled
        // within that frame.
        game.engine.input().pointerDown(1, at);
        game.engine.input().pointerUp(1, at);
        game.frames(1);
    }
    void key(InputAction action) {
        game.engine.input().actionDown(action);
        game.engine.input().actionUp(action);
        game.frames(1);
    }
    void push(Vec2 direction) {
        // The stick is held for one frame and then let back to the centre, so that each call moves
        // the focus by one step and the next push counts as a new one.
        game.engine.input().setJoystickSource(JoystickSource::Keys, direction);
        game.frames(1);
        game.engine.input().setJoystickSource(JoystickSource::Keys, Vec2(0.0f));
        game.frames(1);
    }
    std::uint64_t clicks() { return AudioManager::instance->GetAudioSource("uiButtonClick")->playCount(); }
    AudioSource& music() { return *AudioManager::instance->ambientAudioSource; }
    Toggle& toggle(const std::string& row) {
        return *object("Canvas/SettingsPanel/" + row + "/Toggle").findComponent<Toggle>();
    }
    // Empty when no record has been written under `key`, which is how a test tells "nothing saved"
    // from a saved value.
    std::optional<game::SaveValue> stored(const std::string& key) {
        return SerializationManager::inspect(key).value;
    }
    // The order is graphics, music, sound, and the record holds no names: {true, false, true}
    // means music off.
    void storeSettings(std::vector<bool> states) { SerializationManager::Save("settings", states); }

    TestGame game;
};

TEST_F(MenuScreens, ThePanelsOpenAndCloseWithAClickEach) {
    open("Menu");
    EXPECT_TRUE(shows("Canvas/MenuPanel"));
    EXPECT_FALSE(shows("Canvas/InfoPanel"));
    EXPECT_FALSE(shows("Canvas/SettingsPanel"));
    struct Step {
        const char* button;
        const char* panel;
    };
    std::uint64_t expectedClicks = clicks();
    for (const Step& step : {Step{"Canvas/MenuPanel/Information", "Canvas/InfoPanel"},
                             Step{"Canvas/InfoPanel/Back", "Canvas/MenuPanel"},
                             Step{"Canvas/MenuPanel/Settings", "Canvas/SettingsPanel"},
                             Step{"Canvas/SettingsPanel/Back", "Canvas/MenuPanel"}}) {
        tap(step.button);
        EXPECT_EQ(clicks(), ++expectedClicks) << step.button << " plays the click";
        for (const char* panel : {"Canvas/MenuPanel", "Canvas/InfoPanel", "Canvas/SettingsPanel"})
            EXPECT_EQ(shows(panel), std::string(panel) == step.panel)
                << "after " << step.button << ": " << panel;
    }
    // Where the platform cannot quit, the button must be hidden and the test ends here, as there
    // is nothing to tap.
    if (!AppInfo::canQuit()) {
        EXPECT_FALSE(shows("Canvas/MenuPanel/Quit")) << "a browser leaves quitting to the player";
        return;
    }
    EXPECT_TRUE(shows("Canvas/MenuPanel/Quit")) << "a desktop build can quit";
    tap("Canvas/MenuPanel/Quit");
    EXPECT_TRUE(game.engine.quitRequested());
}

TEST_F(MenuScreens, KeysAloneWorkTheMenuAndItsPanels) {
    open("Menu");
    key(InputAction::Confirm);  // shows the focus on the first button
    EXPECT_EQ(game.scene().system<platform::UiSystem>().focusedControl(),
              object("Canvas/MenuPanel/Story").findComponent<Button>());
    // One step down from Story is Information, two are Settings. Closing a panel puts the focus
    // back on Story, the first button, so the steps further down are again counted from there.
    push({0, -1});
    key(InputAction::Confirm);
    EXPECT_TRUE(shows("Canvas/InfoPanel"));
    EXPECT_EQ(game.scene().system<platform::UiSystem>().focusedControl(),
              object("Canvas/InfoPanel/Back").findComponent<Button>())
        << "the focus moves into the panel that opened";
    key(InputAction::Back);
    EXPECT_TRUE(shows("Canvas/MenuPanel"));
    EXPECT_EQ(game.scene().system<platform::UiSystem>().focusedControl(),
              object("Canvas/MenuPanel/Story").findComponent<Button>());
    push({0, -1});
    push({0, -1});
    key(InputAction::Confirm);
    ASSERT_TRUE(shows("Canvas/SettingsPanel"));
    // Two steps up from the control that gets the focus on opening reach the Music toggle; it
    // starts on, so Confirm turns it off.
    push({0, 1});
    push({0, 1});
    EXPECT_EQ(game.scene().system<platform::UiSystem>().focusedControl(), &toggle("Music"));
    key(InputAction::Confirm);
    EXPECT_FALSE(toggle("Music").isOn());
    key(InputAction::Back);
    EXPECT_TRUE(shows("Canvas/MenuPanel"));
}

TEST_F(MenuScreens, StorySilencesTheMusicInAFifthOfASecondWhileTheScreenFadesForOne) {
    open("Menu");
    // Music that was silent from the start would pass the check below without any fade.
    ASSERT_GT(music().volume, 0.0f);
    tap("Canvas/MenuPanel/Story");
    const auto& fader = *game::Fader::instance->object().findComponent<PanelGroup>();
    game.seconds(0.2);
    EXPECT_EQ(music().volume, 0.0f);
    // The screen fades evenly over one second, so after 0.2 seconds the alpha is near 0.2, with
    // 0.03 allowed for frame steps. The music is already at zero by then, while the scene changes
    // only later, by 1.05 seconds in all.
    EXPECT_NEAR(fader.alpha, 0.2f, 0.03f);
    EXPECT_EQ(game.engine.activeSceneName(), "Menu");
    game.seconds(0.85);
    EXPECT_EQ(game.engine.activeSceneName(), "LevelSelection");
}

TEST_F(MenuScreens, ReplayIntroFadesToBlackThenPlaysTheIntroAgain) {
    SerializationManager::Save("start_animation", true);  // the intro has played before
    open("Menu");
    tap("Canvas/MenuPanel/ReplayIntro");
    const auto& fader = *game::Fader::instance->object().findComponent<PanelGroup>();
    game.seconds(0.5);
    EXPECT_EQ(game.engine.activeSceneName(), "Menu") << "not before the fade";
    EXPECT_NEAR(fader.alpha, 0.5f, 0.05f);
    game.seconds(0.55);
    EXPECT_EQ(game.engine.activeSceneName(), "Start");
}

TEST_F(MenuScreens, TheTitleShowsItsVersionAndTaglineAndATapLeadsToTheMenu) {
    // Without this record the title sends the player on to the intro, as on a first launch, and
    // could not be tapped.
    SerializationManager::Save("start_animation", true);
    open("Title");
    EXPECT_EQ(object("Canvas/Version").findComponent<Text>()->text, "v" + std::string(AppInfo::version()));
    EXPECT_FALSE(object("Canvas/Tagline").findComponent<Text>()->text.empty());
    const std::uint64_t before = clicks();
    tap("Canvas/Name");  // anywhere on the screen
    EXPECT_EQ(clicks(), before + 1);
    game.seconds(1.05);
    EXPECT_EQ(game.engine.activeSceneName(), "Menu");
    ASSERT_TRUE(game.engine.loadSceneNow("Title"));
    game.seconds(1.1);
    key(InputAction::Confirm);  // Enter or A does what a tap does
    game.seconds(1.05);
    EXPECT_EQ(game.engine.activeSceneName(), "Menu");
}

TEST_F(MenuScreens, ASavedRecordIsLoadedIntoTheTogglesAndAppliedWhenThePanelFirstOpens) {
    storeSettings({true, false, true});
    const auto before = save_tests::readBytes(SerializationManager::pathFor("settings"));
    open("Menu");
    // Index 1 is what neither state of the toggle gives (on is 2, off is 0), so the 2 found below
    // can only come from opening the panel.
    game.engine.quality().setCurrentIndex(1);
    EXPECT_EQ(music().volume, 0.5f) << "nothing is applied before the panel opens";
    tap("Canvas/MenuPanel/Settings");
    EXPECT_TRUE(toggle("Graphics").isOn());
    EXPECT_FALSE(toggle("Music").isOn());
    EXPECT_TRUE(toggle("Sound").isOn());
    EXPECT_EQ(game.engine.quality().currentIndex(), 2);
    EXPECT_FALSE(AudioManager::canPlayAmbientMusic);
    EXPECT_EQ(music().volume, 0.0f);
    EXPECT_EQ(game.engine.audio().masterVolume(), 1.0f);
    EXPECT_EQ(save_tests::readBytes(SerializationManager::pathFor("settings")), before)
        << "the saves run by loading the toggles leave the file as it was";
}

// Opening the settings applies each stored setting, whether or not its toggle had to change and
// whatever the game ran on until then: here every setting starts the other way.
TEST_F(MenuScreens, OpeningTheSettingsAppliesEveryStoredSetting) {
    struct Case {
        std::vector<bool> stored;  // graphics, music, sound
        int quality;
        float masterVolume;
    };
    // All on first: the music then starts at the scene's own level, which music on brings back.
    float authored = -1.0f;
    for (const Case& c : {Case{{true, true, true}, 2, 1.0f}, Case{{false, false, false}, 0, 0.0f}}) {
        SCOPED_TRACE(c.stored[0] ? "all on, as the toggles start" : "all off");
        storeSettings(c.stored);
        open("Menu");
        // Read once, in the first pass, while it is still negative; the second pass keeps the same
        // level to compare with.
        if (authored < 0.0f) authored = music().volume;
        ASSERT_GT(authored, 0.0f);
        // Each value is set between what on and off give: quality 1, master volume 0.5, half the
        // music level. A setting that was not applied would keep its middle value and fail its
        // check in either pass.
        game.engine.quality().setCurrentIndex(1);
        game.engine.audio().setMasterVolume(0.5f);
        music().volume = authored * 0.5f;
        tap("Canvas/MenuPanel/Settings");
        EXPECT_EQ(toggle("Graphics").isOn(), c.stored[0]);
        EXPECT_EQ(toggle("Music").isOn(), c.stored[1]);
        EXPECT_EQ(toggle("Sound").isOn(), c.stored[2]);
        EXPECT_EQ(game.engine.quality().currentIndex(), c.quality);
        EXPECT_EQ(game.engine.audio().masterVolume(), c.masterVolume);
        EXPECT_EQ(music().volume, c.stored[1] ? authored : 0.0f);
        EXPECT_EQ(AudioManager::canPlayAmbientMusic, c.stored[1]);
    }
}

TEST_F(MenuScreens, EachToggleChangesWhatItSaysAtOnceAndSavesAllThree) {
    open("Menu");
    tap("Canvas/MenuPanel/Settings");
    EXPECT_FALSE(stored("settings")) << "opening the panel without a record writes nothing";
    // The toggles start on, so this tap stores {true, true, false}. All three states go into the
    // one record each time, not just the changed one.
    tap("Canvas/SettingsPanel/Sound/Toggle");
    EXPECT_EQ(game.engine.audio().masterVolume(), 0.0f) << "sound off silences everything";
    EXPECT_TRUE(AudioManager::canPlayAmbientMusic);
    EXPECT_EQ(save_tests::readBytes(SerializationManager::pathFor("settings")),
              game::encodeNrbf(std::vector<bool>{true, true, false}))
        << "graphics, music, sound";
    tap("Canvas/SettingsPanel/Graphics/Toggle");
    EXPECT_EQ(game.engine.quality().currentIndex(), 0);
    EXPECT_FALSE(game.engine.quality().current().trails) << "the low preset drops the trails";
    tap("Canvas/SettingsPanel/Music/Toggle");
    EXPECT_FALSE(AudioManager::canPlayAmbientMusic);
    EXPECT_EQ(music().volume, 0.0f);
    // Sound and music go back on while graphics stays off, which is why the record ends as {false,
    // true, true}.
    tap("Canvas/SettingsPanel/Sound/Toggle");
    tap("Canvas/SettingsPanel/Music/Toggle");
    EXPECT_EQ(music().volume, 0.5f) << "music on again is the menu's own level, not full volume";
    EXPECT_EQ(game.engine.audio().masterVolume(), 1.0f);
    EXPECT_EQ(stored("settings"), game::SaveValue(std::vector<bool>{false, true, true}));
}

TEST_F(MenuScreens, ADamagedRecordLeavesTheTogglesAsTheSceneSetsThem) {
    // Both records are well-formed files holding the wrong shape: two flags where three are
    // needed, and a number where flags are needed. Neither may be applied in part, even though the
    // first has two readable values, both off.
    for (const game::SaveValue& bad :
         {game::SaveValue(std::vector<bool>{false, false}), game::SaveValue(std::int32_t{7})}) {
        SCOPED_TRACE(game::shapeName(bad));
        SerializationManager::Save("settings", bad);
        open("Menu");
        tap("Canvas/MenuPanel/Settings");
        for (const char* row : {"Music", "Sound", "Graphics"}) EXPECT_TRUE(toggle(row).isOn()) << row;
        EXPECT_GE(game.log.countContaining(LogLevel::Error, "Can't load file on path"), 1);
        game.log.clear();
        EXPECT_EQ(game.engine.audio().masterVolume(), 1.0f);
        EXPECT_FALSE(game::Settings::loadStored());
    }
}

TEST_F(MenuScreens, SavedSettingsHoldFromTheFirstScreenOfALaunch) {
    SerializationManager::Save("start_animation", true);
    storeSettings({false, false, true});
    // Runs before a scene is loaded, so the quality is already right for the first screen. The
    // music has to be silent once the title has loaded, without the settings panel ever having
    // been opened.
    game::Settings::applySavedAtStartUp(game.engine);
    EXPECT_EQ(game.engine.quality().currentIndex(), 0);
    open("Title");
    EXPECT_EQ(music().volume, 0.0f) << "music off is not heard on the title";
}

TEST_F(MenuScreens, TheIntroOffersASkipFromItsSecondSlideOnByTapOrEscape) {
    SerializationManager::Save("start_animation", true);  // played once: the title stays
    for (const bool byTap : {true, false}) {
        SCOPED_TRACE(byTap ? "a tap on SKIP" : "Escape");
        open("Start");
        EXPECT_TRUE(shows("Canvas/Slides/Belt"));
        EXPECT_FALSE(shows("Canvas/Skip")) << "the first slide is seen whole";
        // Escape on the first slide must do nothing. The 3.5 seconds after it are longer than the
        // fade out, so a skip taken here would have left the scene and the Drones slide would not
        // be showing.
        key(InputAction::Back);
        game.seconds(3.5);
        ASSERT_TRUE(shows("Canvas/Slides/Drones"));
        ASSERT_TRUE(shows("Canvas/Skip"));
        if (byTap)
            tap("Canvas/Skip");
        else
            key(InputAction::Back);
        // 0.9 seconds is just short of the one-second fade, and the further 0.3 takes it past the
        // end, 1.2 in all.
        game.seconds(0.9);
        EXPECT_EQ(game.engine.activeSceneName(), "Start") << "the intro fades out as its end does";
        EXPECT_TRUE(shows("Canvas/Slides/Drones")) << "and shows no further slide meanwhile";
        game.seconds(0.3);
        EXPECT_EQ(game.engine.activeSceneName(), "Title");
    }
}

TEST_F(MenuScreens, AFirstLaunchGoesFromTheIntroThroughTheMenuToTheLevelSelection) {
    // No save exists, so the title hands over to the intro within a frame. loadSceneNow() is
    // called directly because open() would run on for 1.1 seconds in a scene that is left at once.
    ASSERT_TRUE(game.engine.loadSceneNow("Title"));
    game.frames(1);
    ASSERT_EQ(game.engine.activeSceneName(), "Start") << "the first launch plays the intro";
    game.seconds(1.0);
    ASSERT_TRUE(object("Canvas/Slides/Belt").isActiveInScene());
    // At most 60 * 0.5 = 30 seconds of game time, so an intro that never ended would fail the
    // check below instead of hanging the test.
    for (int i = 0; i < 60 && game.engine.activeSceneName() == "Start"; ++i) game.seconds(0.5);
    ASSERT_EQ(game.engine.activeSceneName(), "Title") << "the intro ends on the title";
    game.seconds(1.1);
    tap("Canvas/Name");
    game.seconds(1.1);
    ASSERT_EQ(game.engine.activeSceneName(), "Menu");
    game.seconds(1.0);
    tap("Canvas/MenuPanel/Information");
    tap("Canvas/InfoPanel/Back");
    tap("Canvas/MenuPanel/Settings");
    // All toggles start on, so this one tap makes the record {true, false, true} that is read back
    // at the end.
    tap("Canvas/SettingsPanel/Music/Toggle");
    EXPECT_EQ(music().volume, 0.0f);
    tap("Canvas/SettingsPanel/Back");
    tap("Canvas/MenuPanel/Story");
    game.seconds(1.1);
    EXPECT_EQ(game.engine.activeSceneName(), "LevelSelection");
    EXPECT_EQ(stored("start_animation"), game::SaveValue(true));
    EXPECT_EQ(stored("settings"), game::SaveValue(std::vector<bool>{true, false, true}));
    EXPECT_FALSE(AudioManager::canPlayAmbientMusic) << "and the music stays off in the next scenes";
}

// With saves that cannot be written (a full disk, a read-only saves folder; here a file where the
// folder should be) the intro still plays only once: it ends on the title, which stays, says once
// that progress is not kept, and leads to the menu. Both as the game saves (through the writer,
// flushed at each scene change) and at once.
TEST_F(MenuScreens, WithoutSavesTheIntroPlaysOnceAndTheTitleSaysSoOnce) {
    for (const bool writerThread : {true, false}) {
        SCOPED_TRACE(writerThread ? "writer thread" : "at once");
        // A game of its own for each pass, hiding the fixture's `game`. The fixture's helpers act
        // on the other one, hence the local `tap` and `warning`.
        TestGame game;
        testing_support::useShippedScenes(game);
        // Put in place before the first scene loads, so that the intro's own record, the first
        // thing to be saved, already fails to be written.
        save_tests::writeBytes(game.dataDir() + "/saves", {0x01});
        if (writerThread) {
            SerializationManager::setWriteMode(SerializationManager::WriteMode::Background);
            game.engine.setSceneChangeListener([] { SerializationManager::flush(); });
        }
        // Looked up anew at each call, because the title is loaded more than once and each load
        // has its own text object. It may be called only while the title is the active scene.
        auto warning = [&game] {
            return game.scene().find("Canvas/Tagline/SaveWarning")->findInChildren<Text>();
        };
        auto tap = [&game](const std::string& path) {
            const Vec2 at = game.scene().system<platform::UiSystem>().screenCenter(*game.scene().find(path));
            game.engine.input().pointerDown(1, at);
            game.engine.input().pointerUp(1, at);
            game.frames(1);
        };
        auto introRunsToTheTitle = [&game] {
            for (int i = 0; i < 60 && game.engine.activeSceneName() == "Start"; ++i) game.seconds(0.5);
            return game.engine.activeSceneName() == "Title";
        };

        ASSERT_TRUE(game.engine.loadSceneNow("Title"));
        game.frames(1);
        ASSERT_EQ(game.engine.activeSceneName(), "Start") << "the first launch plays the intro";
        ASSERT_TRUE(introRunsToTheTitle());
        // A title that still took the intro for unseen would move on within a frame, as at the
        // start; three seconds show that it stays.
        game.seconds(3.0);
        ASSERT_EQ(game.engine.activeSceneName(), "Title") << "the intro played a second time";
        EXPECT_TRUE(warning()->enabled());
        EXPECT_EQ(warning()->text, "Progress can't be saved on this device.");
        EXPECT_GE(game.log.countContaining(LogLevel::Error, "Can't save file on path"), 1);

        tap("Canvas/Name");
        game.seconds(1.1);
        ASSERT_EQ(game.engine.activeSceneName(), "Menu");
        game.seconds(1.0);
        // Replaying the intro brings the player to the title a second time, which is what shows
        // that the warning is given once in a run, although no record of it can be kept on disk.
        tap("Canvas/MenuPanel/ReplayIntro");
        game.seconds(1.1);
        ASSERT_EQ(game.engine.activeSceneName(), "Start") << "the menu still replays the intro";
        ASSERT_TRUE(introRunsToTheTitle());
        game.seconds(1.0);
        EXPECT_EQ(game.engine.activeSceneName(), "Title");
        EXPECT_FALSE(warning()->enabled()) << "the player is told once";
        // The mode is set on the class, not on this game, so it is put back for the second pass,
        // which has to write at once.
        SerializationManager::setWriteMode(SerializationManager::WriteMode::Immediate);
    }
}

}  // namespace
