// The win, lose and pause panels of the shipped level layout, worked through their buttons: time
// and music under each panel, the pause panel's fades in both directions, the ways out of a level
// and what winning saves.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "level/LevelScene.h"
#include "level/PausePanel.h"
#include "level/WaveSystem.h"
#include "level/WinPanel.h"
#include "platform/core/Audio.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/PanelGroup.h"
#include "platform/ui/UiControls.h"
#include "save/LevelManager.h"
#include "save/SerializationManager.h"
#include "services/AudioManager.h"
#include "shared/Health.h"
#include "shared/PlayerShip.h"
#include "ship/PlayerMovement.h"
#include "ship/ProjectilePool.h"
#include "support/WasmSkips.h"

using namespace platform;
using namespace game;

namespace {

// Both paths are plain C strings, so a longer path needs one side wrapped in std::string, as in
// kPausePanel + std::string("/Resume"); two bare pointers cannot be added.
constexpr const char* kPause = "Level/Canvas/GameControls/Pause";
constexpr const char* kPausePanel = "Level/Canvas/PausePanel";

// Deriving from LevelScene as well lets the tests call open, tap, key and get directly. The
// fixture lives for one test, so a test that loops over cases calls play() again to start each
// round from a reopened level.
struct Panels : ::testing::Test, level_test::LevelScene {
    /// Opens `level` and plays past its dialogue and first announcement, to where the controls work.
    void play(const std::string& level = "Level1") {
        open(level);
        game.seconds(11.0);
        // An ASSERT in a helper returns from the helper only: the calling test runs on, already
        // marked as failed.
        ASSERT_TRUE(get<Button>(kPause).isInteractable());
    }
    float timeScale() { return game.engine.time().timeScale; }
    AudioSource& music() { return get<AudioSource>("Level/Audio"); }
    float pauseAlpha() { return get<PanelGroup>(kPausePanel).alpha; }
    bool soundPlaying(const char* name) { return AudioManager::instance->GetAudioSource(name)->isPlaying(); }
    // Wins by switching the panel's object on, with no wave to clear first. One frame runs before
    // the caller checks anything, so the checks see the state after that frame.
    void showWinPanel() {
        object("Level/Canvas/WinPanel").setSwitchedOn(true);
        game.frames(1);
    }
    std::string levelsFile() { return SerializationManager::pathFor("levels_unlocked"); }
};

}  // namespace

TEST_F(Panels, PauseFadesInThenStopsTimeAndMusicUntilResumed) {
    play();
    ASSERT_TRUE(music().isPlaying());
    tap(kPause);
    EXPECT_TRUE(object(kPausePanel).isActiveInScene());
    EXPECT_FALSE(get<PanelGroup>("Level/Canvas/GameControls").interactable);
    EXPECT_TRUE(music().isPaused());
    EXPECT_EQ(timeScale(), 1.0f) << "time runs while the panel fades in";
    // The fade-in is over within 0.35 s, and only its end stops time. Waiting less would still
    // find time running, as the test that resumes after 0.1 s relies on.
    game.seconds(0.35);
    EXPECT_EQ(timeScale(), 0.0f);
    EXPECT_EQ(pauseAlpha(), 1.0f);
    const double musicAt = music().position();
    game.seconds(2.0);
    EXPECT_EQ(music().position(), musicAt) << "paused music keeps its place";

    tap(kPausePanel + std::string("/Resume"));
    // Resuming restores time and music at the tap, while the panel is still fading out; the
    // panel's object is switched off only later, hence the further wait before the last check.
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_TRUE(music().isPlaying());
    EXPECT_FALSE(music().isPaused());
    EXPECT_TRUE(get<PanelGroup>("Level/Canvas/GameControls").interactable);
    game.seconds(0.35);
    EXPECT_FALSE(object(kPausePanel).isSwitchedOn()) << "the fade-out's end closes the panel";
}

TEST_F(Panels, ResumeDuringTheFadeInNeverStopsTimeAndFadesOutFromTheAlphaReached) {
    play();
    tap(kPause);
    game.seconds(0.1);
    const float reached = pauseAlpha();
    // These two bounds make sure the tap comes in mid-fade. At 0 or 1 the test would pass without
    // having interrupted anything.
    ASSERT_GT(reached, 0.2f);
    ASSERT_LT(reached, 0.8f);
    tap(kPausePanel + std::string("/Resume"));
    // At most the alpha reached, not exactly it, since the fade-out may already have taken a step.
    // A fade-out that started from 1 would jump above it.
    EXPECT_LE(pauseAlpha(), reached);
    // Thirty frames at 60 a second are 0.5 s, longer than the fade-in needs. If its end were still
    // pending after the resume, one of these frames would show a time scale of 0.
    for (int frame = 0; frame < 30; ++frame) {
        EXPECT_EQ(timeScale(), 1.0f);
        game.frames(1);
    }
    EXPECT_FALSE(object(kPausePanel).isSwitchedOn());
    EXPECT_TRUE(music().isPlaying());
}

TEST_F(Panels, PauseDuringTheFadeOutFadesBackInThenStopsTime) {
    play();
    tap(kPause);
    // Long enough for the fade-in to end, so time has really been stopped once before Resume
    // starts it again.
    game.seconds(0.4);
    tap(kPausePanel + std::string("/Resume"));
    game.seconds(0.1);
    const float reached = pauseAlpha();
    ASSERT_LT(reached, 1.0f);
    tap(kPause);
    EXPECT_GE(pauseAlpha(), reached);
    EXPECT_EQ(timeScale(), 1.0f);
    // Long enough for either fade to end. Had the first fade-out survived the second pause, it
    // would have switched the panel off by now.
    game.seconds(0.35);
    EXPECT_TRUE(object(kPausePanel).isSwitchedOn()) << "the cancelled fade-out does not close it";
    EXPECT_EQ(pauseAlpha(), 1.0f);
    EXPECT_EQ(timeScale(), 0.0f);
}

TEST_F(Panels, ReplayAndAllLevelsFromThePausePanelRestartTimeFirst) {
    struct Case {
        const char* button;
        const char* leadsTo;
        double seconds;
        double paused;  // how long the panel was up: open, or still fading in
    };
    // Each button is pressed at two moments. After 0.4 s time is already stopped and must be
    // restarted, or the wait that follows would not run; after 0.1 s time still runs and the stop
    // at the fade-in's end must not come any more.
    for (const Case& c :
         {Case{"Replay", "Level1", 3.0, 0.4}, Case{"AllLevels", "LevelSelection", 0.9, 0.4},
          Case{"Replay", "Level1", 3.0, 0.1}, Case{"AllLevels", "LevelSelection", 0.9, 0.1}}) {
        SCOPED_TRACE(std::string(c.button) + " after " + std::to_string(c.paused));
        play();
        tap(kPause);
        game.seconds(c.paused);
        tap(kPausePanel + std::string("/") + c.button);
        EXPECT_EQ(timeScale(), 1.0f);
        // Stays inside the delay of each way out: 3.0 s for the loading screen, 0.9 s for the
        // shorter fade.
        game.seconds(c.seconds);
        EXPECT_EQ(game.engine.activeSceneName(), "Level1")
            << "not before the loading screen's wait or the fade";
        // After Replay the scene's name is Level1 both before and after, so the name alone cannot
        // show a reload; waiting for the replacement does.
        ASSERT_TRUE(untilReplaced());
        EXPECT_EQ(game.engine.activeSceneName(), c.leadsTo);
        if (c.leadsTo == std::string("Level1"))
            EXPECT_FALSE(scene().find(kPausePanel)->isSwitchedOn()) << "a fresh level";
    }
}

TEST_F(Panels, WinningStopsTheShipSilencesTheMusicAndUnlocksTheNextLevel) {
    play();
    SceneObject& ship = *PlayerShip::current;
    // The ship is set moving first, so that the zero velocity found after the win is the win's
    // doing.
    ship.findComponent<Rigidbody>()->setVelocity({5.0f, 0.0f});
    const Vec3 shipAt = ship.position();
    showWinPanel();
    EXPECT_FALSE(get<PanelGroup>("Level/Canvas/GameControls").interactable);
    EXPECT_EQ(ship.findComponent<Rigidbody>()->velocity(), Vec2(0.0f));
    EXPECT_FALSE(ship.findComponent<PlayerMovement>()->enabled());
    EXPECT_TRUE(ship.isSwitchedOn());
    // The tolerance allows for the frame run by showWinPanel(): at 5 units a second, 1/60 s
    // carries the ship about 0.08 units, well under 0.2.
    EXPECT_NEAR(glm::distance(ship.position(), shipAt), 0.0f, 0.2f);
    EXPECT_TRUE(music().isPlaying()) << "the music runs on, silent";
    EXPECT_EQ(music().volume, 0.0f);
    EXPECT_TRUE(soundPlaying("win"));
    // The list counts from zero: entry 0 is Level1, so entry 1 is the level that winning Level1
    // opens.
    EXPECT_TRUE(LevelManager::levelsUnlocked()[1]);
    // Clearing the entry in memory and loading again means that a true value can only have come
    // from the file.
    LevelManager::levelsUnlocked()[1] = false;
    LevelManager::LoadData();
    EXPECT_TRUE(LevelManager::levelsUnlocked()[1]) << "saved";
    game.seconds(0.7);
    EXPECT_EQ(get<PanelGroup>("Level/Canvas/WinPanel").alpha, 1.0f);
    EXPECT_FALSE(object("Level/Canvas/WinPanel/End").isSwitchedOn()) << "a next level, not the end";
}

TEST_F(Panels, TheWinPanelAlsoLeadsToTheLevelSelectionAndSoToTheShop) {
    play();
    showWinPanel();
    game.seconds(0.7);
    tap("Level/Canvas/WinPanel/AllLevels");
    EXPECT_FALSE(object("Level/Canvas/Loader").isSwitchedOn()) << "a fade, not the loading screen";
    ASSERT_TRUE(untilReplaced());
    EXPECT_EQ(game.engine.activeSceneName(), "LevelSelection");
    EXPECT_TRUE(LevelManager::levelsUnlocked()[1]) << "the next level stays unlocked";
}

TEST_F(Panels, AWonLevelStaysWonWhenAShotStillInFlightReachesTheShip) {
    play();
    SceneObject& ship = *PlayerShip::current;
    ship.findComponent<Health>()->hp = 10;  // one more hit ends it
    showWinPanel();
    // Taken after the win, so the later comparison is with whatever the win left, not with an
    // assumed 10.
    const int hp = ship.findComponent<Health>()->GetHP();
    // An enemy's last shot, fired from just below the ship straight at it.
    ASSERT_TRUE(ProjectilePool::GetProjectile(ship.position() - Vec3(0.0f, 2.0f, 0.0f), Quat(1, 0, 0, 0)));
    // Gives the shot time to cover the 2 units to the ship.
    game.seconds(1.0);
    EXPECT_EQ(ship.findComponent<Health>()->GetHP(), hp);
    EXPECT_FALSE(object("Level/Canvas/LosePanel").isSwitchedOn()) << "no lose panel over the win panel";
    EXPECT_TRUE(object("Level/Canvas/WinPanel").isSwitchedOn());
}

TEST_F(Panels, TheLastLevelsWinUnlocksAndSavesNothingAndLeadsToTheEnd) {
    play("Level5");
    // Level5 is the last level, so the number after it, 6, names no level to unlock or load.
    EXPECT_EQ(get<WinPanel>("Level/Canvas/WinPanel").levelToLoad, 6);
    // A copy, so that the comparison after the win is with the old values and not with the live
    // list.
    const std::vector<bool> before = LevelManager::levelsUnlocked();
    const auto writtenAt = std::filesystem::last_write_time(levelsFile());
    // Dating the file an hour back makes a write plain to see: it would bring the time up to now,
    // whereas two writes close together could carry the same time.
    std::filesystem::last_write_time(levelsFile(), writtenAt - std::chrono::hours(1));
    showWinPanel();
    EXPECT_EQ(LevelManager::levelsUnlocked(), before);
    if (kCanSetFileTimes)
        EXPECT_EQ(std::filesystem::last_write_time(levelsFile()), writtenAt - std::chrono::hours(1))
            << "not written";
    EXPECT_FALSE(object("Level/Canvas/WinPanel/Next").isSwitchedOn());
    game.seconds(0.7);
    tap("Level/Canvas/WinPanel/End");
    ASSERT_TRUE(untilReplaced());
    EXPECT_EQ(game.engine.activeSceneName(), "End");
}

TEST_F(Panels, LosingSilencesTheMusicAndReplayFromBuildIndexFourLoadsLevel3Once) {
    play("Level3");
    // Level3 has build index 4, one more than its number. A replay that took the index for the
    // level number would open Level4.
    ASSERT_EQ(game.engine.activeSceneBuildIndex(), 4);
    PlayerShip::current->findComponent<Health>()->Damage(100);
    game.frames(1);
    EXPECT_TRUE(object("Level/Canvas/LosePanel").isSwitchedOn());
    EXPECT_EQ(music().volume, 0.0f);
    EXPECT_TRUE(music().isPlaying());
    EXPECT_TRUE(soundPlaying("lose"));
    game.seconds(0.7);
    tap("Level/Canvas/LosePanel/Replay");
    tap("Level/Canvas/LosePanel/Replay");  // a double tap lands on the loading screen
    EXPECT_TRUE(object("Level/Canvas/Loader").isSwitchedOn());
    ASSERT_TRUE(untilReplaced());
    EXPECT_EQ(game.engine.activeSceneName(), "Level3");
    EXPECT_FALSE(scene().find("Level/Canvas/LosePanel")->isSwitchedOn()) << "a fresh try";
    // Longer than the 3 s for which a replay keeps the old scene elsewhere in these tests, so a
    // load queued by the second tap would have shown itself.
    game.seconds(4.0);
    EXPECT_EQ(game.engine.activeSceneName(), "Level3");
    EXPECT_FALSE(scene().find("Level/Canvas/Loader")->isSwitchedOn()) << "no second load came after";
}

// Every way out of the win and lose panels, pressed as a player presses it: a level is entered
// through the loading screen, which fades in over its own time, any other scene after the fade.
TEST_F(Panels, EachButtonOfTheWinAndLosePanelsLeadsWhereItSays) {
    struct Case {
        const char* panel;
        const char* button;
        const char* leadsTo;
    };
    for (const Case& c :
         {Case{"WinPanel", "Replay", "Level2"}, Case{"WinPanel", "Next", "Level3"},
          Case{"LosePanel", "Replay", "Level2"}, Case{"LosePanel", "AllLevels", "LevelSelection"}}) {
        SCOPED_TRACE(std::string(c.panel) + " " + c.button);
        play("Level2");
        if (c.panel == std::string("WinPanel")) {
            showWinPanel();
        } else {
            PlayerShip::current->findComponent<Health>()->Damage(100);
            game.frames(1);
        }
        game.seconds(0.7);
        tap("Level/Canvas/" + std::string(c.panel) + "/" + c.button);
        // LevelSelection is the only target here that is not a level, so it alone must leave the
        // loader switched off.
        const bool toALevel = std::string(c.leadsTo) != "LevelSelection";
        EXPECT_EQ(object("Level/Canvas/Loader").isSwitchedOn(), toALevel);
        if (toALevel) {
            // This reference belongs to the scene about to be replaced, so it is used only before
            // untilReplaced().
            const PanelGroup& loader = get<PanelGroup>("Level/Canvas/Loader");
            game.frames(1);
            EXPECT_GT(loader.alpha, 0.0f);
            EXPECT_LT(loader.alpha, 0.2f) << "the loading screen fades in over its 0.4 s";
            // One frame and 0.2 s make about 0.217 s of the 0.4 s fade, an alpha near 0.54, inside
            // the 0.1 allowed around 0.5. The next 0.25 s take it past 0.4 s, where the alpha must
            // be exactly 1.
            game.seconds(0.2);
            EXPECT_NEAR(loader.alpha, 0.5f, 0.1f);
            game.seconds(0.25);
            EXPECT_EQ(loader.alpha, 1.0f);
        }
        game.seconds(0.5);
        EXPECT_EQ(game.engine.activeSceneName(), "Level2") << "not at once";
        ASSERT_TRUE(untilReplaced());
        EXPECT_EQ(game.engine.activeSceneName(), c.leadsTo);
    }
}

TEST_F(Panels, AShipThatDiedBeforeTheLastWaveWasClearedLosesAndUnlocksNothing) {
    play();
    auto& waves = get<WaveSystem>("Level/Driver");
    // The order matters: the ship dies first, and only then is the field cleared.
    PlayerShip::current->findComponent<Health>()->Damage(100);
    game.frames(1);
    for (auto& enemy : *waves.currentEnemies)
        if (enemy) enemy->Damage(100);
    // Puts the index on the last wave, for example 2 when there are three configurations, so that
    // the check below finds no further wave to send, which for a living ship would be a win.
    waves.currentIndex = static_cast<int>(waves.enemyConfigs.size()) - 1;
    game.seconds(0.5);
    waves.CheckGenerateWave();
    game.frames(1);
    EXPECT_TRUE(object("Level/Canvas/LosePanel").isSwitchedOn());
    EXPECT_FALSE(object("Level/Canvas/WinPanel").isSwitchedOn());
    EXPECT_FALSE(LevelManager::levelsUnlocked()[1]);
}

TEST_F(Panels, EscapeAndLosingFocusPauseOnlyWhereThePauseButtonWorks) {
    // Opened without play(), which would run past the dialogue that the first check needs.
    open("Level1");
    key(InputAction::Suspend);
    EXPECT_FALSE(object(kPausePanel).isSwitchedOn()) << "not during the opening dialogue";
    game.seconds(11.0);
    key(InputAction::Suspend);
    EXPECT_TRUE(object(kPausePanel).isSwitchedOn());
    EXPECT_EQ(timeScale(), 0.0f) << "away, time stops at once: no fade-in while nobody watches";
    EXPECT_EQ(get<PanelGroup>(kPausePanel).alpha, 1.0f);
    game.seconds(0.4);
    // Suspend can only pause, while Pause works both ways; a second Suspend on the open panel must
    // therefore change nothing.
    key(InputAction::Suspend);
    EXPECT_EQ(timeScale(), 0.0f) << "losing focus again never resumes";
    key(InputAction::Pause);
    EXPECT_EQ(timeScale(), 1.0f) << "Escape on the open panel resumes";
    game.seconds(0.4);
    EXPECT_FALSE(object(kPausePanel).isSwitchedOn());

    showWinPanel();
    key(InputAction::Pause);
    key(InputAction::Suspend);
    EXPECT_FALSE(object(kPausePanel).isSwitchedOn()) << "nothing pauses under the win panel";
    EXPECT_FALSE(scene().system<platform::UiSystem>().wouldTakeAction(InputAction::Pause));
}

TEST_F(Panels, KeysMoveAVisibleFocusOverAPanelsButtonsAndEnterPressesIt) {
    play();
    PlayerShip::current->findComponent<Health>()->Damage(100);
    game.seconds(0.7);
    UiSystem& ui = scene().system<platform::UiSystem>();
    // Press and release each get a frame of their own, so that the next push in the same direction
    // counts as a new one. Returns the focused control's name, or "nothing" when there is no
    // focus.
    auto push = [&](Vec2 direction) {  // an arrow key pressed and let go
        game.engine.input().setJoystickSource(JoystickSource::Keys, direction);
        game.frames(1);
        game.engine.input().setJoystickSource(JoystickSource::Keys, Vec2(0.0f));
        game.frames(1);
        return ui.focusedControl() ? ui.focusedControl()->object().name : std::string("nothing");
    };
    EXPECT_EQ(ui.focusedControl(), nullptr);
    EXPECT_EQ(push({1, 0}), "Replay") << "the first push shows the focus on the panel's first button";
    EXPECT_EQ(push({1, 0}), "AllLevels");
    EXPECT_EQ(push({1, 0}), "AllLevels") << "nothing further right";
    EXPECT_EQ(push({-1, 0}), "Replay");
    key(InputAction::Confirm);
    EXPECT_TRUE(object("Level/Canvas/Loader").isSwitchedOn());
    EXPECT_EQ(ui.focusedControl(), nullptr) << "the loading screen covers the panel";
}

// Whatever order the panels, their fades and the wave announcements end in, a panel that is up
// keeps the game controls off: nothing can open the pause panel over it and stop time.
TEST_F(Panels, APanelThatIsUpKeepsTheControlsOffWhateverEndsAfterIt) {
    auto controls = [&] { return get<PanelGroup>("Level/Canvas/GameControls").interactable; };
    // Deals the ship a fatal hit and runs the frame in which the lose panel appears. Its ASSERT
    // leaves only the lambda.
    auto lose = [&] {
        PlayerShip::current->findComponent<Health>()->Damage(100);
        game.frames(1);
        ASSERT_TRUE(object("Level/Canvas/LosePanel").isSwitchedOn());
    };

    SCOPED_TRACE("lost while the pause panel fades in, then RESUME");
    play();
    tap(kPause);
    lose();
    // Resume normally turns the controls back on; with the lose panel up it must close the pause
    // panel and leave them off.
    tap(kPausePanel + std::string("/Resume"));
    EXPECT_FALSE(controls());
    key(InputAction::Suspend);  // the window loses focus
    game.seconds(1.0);
    EXPECT_FALSE(object(kPausePanel).isSwitchedOn());
    EXPECT_EQ(timeScale(), 1.0f) << "time runs on under the lose panel";
    game.seconds(0.7);
    tap("Level/Canvas/LosePanel/Replay");
    key(InputAction::Suspend);  // and focus lost again while the loader runs
    EXPECT_TRUE(untilReplaced()) << "the lose panel's replay loads: no pause panel under the loader";
    EXPECT_EQ(game.engine.activeSceneName(), "Level1");
}

TEST_F(Panels, ALossDuringAWaveAnnouncementKeepsTheControlsOffWhenItEnds) {
    play();
    auto& waves = get<WaveSystem>("Level/Driver");
    for (auto& enemy : *waves.currentEnemies)
        if (enemy) enemy->Damage(100);
    game.frames(2);  // the next wave is announced: the controls go off while it shows
    // Makes sure the loss falls within the announcement. Otherwise the controls would be off
    // because of the lose panel alone and the end of the announcement would not be tested.
    ASSERT_FALSE(get<PanelGroup>("Level/Canvas/GameControls").interactable);
    PlayerShip::current->findComponent<Health>()->Damage(100);
    game.seconds(3.0);  // the announcement ends under the lose panel
    EXPECT_FALSE(get<PanelGroup>("Level/Canvas/GameControls").interactable);
    key(InputAction::Suspend);
    EXPECT_FALSE(object(kPausePanel).isSwitchedOn());
}

TEST_F(Panels, AWinDuringThePausePanelsFadeInThenResumeLeavesTheControlsOff) {
    play();
    tap(kPause);
    showWinPanel();
    // Two endings meet here: Resume cancels the fade-in that would have stopped time, and it must
    // not hand the controls back while the win panel is up.
    tap(kPausePanel + std::string("/Resume"));
    EXPECT_FALSE(get<PanelGroup>("Level/Canvas/GameControls").interactable);
    key(InputAction::Suspend);
    game.seconds(1.0);
    EXPECT_FALSE(object(kPausePanel).isSwitchedOn());
    EXPECT_EQ(timeScale(), 1.0f);
}
