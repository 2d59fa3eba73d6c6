// The level-selection screen as the game ships it: which levels can be played, the high score of
// the page shown, paging by swipes, keys and arrow buttons, and the ways out.
#include <gtest/gtest.h>

#include "menus/LevelSelectorNavigation.h"
#include "menus/SelectionScreen.h"
#include "platform/core/StaticState.h"
#include "save/LevelManager.h"
#include "save/ScoreManager.h"
#include "shared/Levels.h"
#include "support/TestGame.h"

using namespace platform;
using namespace game;
using menus_test::SelectionScreen;
using testing_support::TestGame;

namespace {

const std::string kPages = "Canvas/LevelSelect/Pages";

// The scene is not opened here: each test calls screen.open() itself, once it has put its saves in
// place or chosen a screen size. The helpers look their objects up by path on each call and throw
// when one is missing, so they work only after that.
struct LevelSelection : ::testing::Test {
    TestGame game;
    SelectionScreen screen{game};

    LevelSelectorNavigation& nav() { return screen.get<LevelSelectorNavigation>(kPages); }
    UiRect& strip() { return screen.get<UiRect>(kPages + "/Strip"); }
    float stripX() { return strip().localPosition().x; }
    std::string page(int n) { return kPages + "/Strip/Page" + std::to_string(n); }
    Button& play(int n) { return screen.get<Button>(page(n) + "/Play"); }
    std::string highScore() { return screen.text("Canvas/LevelSelect/HighScore"); }
    /// Pages on with the right-hand key until page `n` is settled on screen.
    void goTo(int n) {
        while (nav().currPage() < n) screen.key(InputAction::PageRight);
        // Half a second lets the strip's move end, so that a tap aimed at a button's screen centre
        // meets it at rest. `n` must be a page that exists, since the loop above ends only when
        // currPage() reaches it; an `n` at or below the current page sends no key.
        game.seconds(0.5);
    }
};

}  // namespace

TEST_F(LevelSelection, FirstLaunchOffersLevelOneAndLocksTheRest) {
    screen.open();
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(play(n).interactable, n == 1);
        EXPECT_EQ(screen.text(page(n) + "/Play/Label"), n == 1 ? "play" : "locked");
    }
    EXPECT_EQ(highScore(), "HIGHSCORE: 0");
    EXPECT_EQ(screen.text("Canvas/LevelSelect/Coins/Amount"), "0");
    EXPECT_FALSE(screen.at("Canvas/Shop").isActiveInScene());

    // Page 2 is locked, so neither way of starting a level, a tap on its button or Enter, may
    // bring up the loading screen.
    goTo(2);
    screen.tap(page(2) + "/Play");
    screen.key(InputAction::Confirm);
    EXPECT_FALSE(screen.at("Canvas/Loader").isActiveInScene()) << "a locked level cannot be started";
}

TEST_F(LevelSelection, UnlockedLevelsArePlayableAndEachPageShowsItsLevelsHighScore) {
    // Level indices count from zero: UnlockLevel(1) opens page 2 and UnlockLevel(2) page 3. Level
    // 1 needs no unlocking, which makes pages 1 to 3 playable.
    LevelManager::UnlockLevel(1);
    LevelManager::UnlockLevel(2);
    // Entry n - 1 belongs to page n. Page 4 is locked yet has a score of 75, which shows that the
    // label does not depend on the lock.
    ScoreManager::highScores() = {120, 340, 0, 75, 0};
    ScoreManager::SaveData();
    StaticState::resetAll();  // a later launch reads them back from the save files
    screen.open();
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(play(n).interactable, n <= 3);
        EXPECT_EQ(screen.text(page(n) + "/Play/Label"), n <= 3 ? "play" : "locked");
    }
    const char* shown[] = {"HIGHSCORE: 120", "HIGHSCORE: 340", "HIGHSCORE: 0", "HIGHSCORE: 75",
                           "HIGHSCORE: 0"};
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(nav().currPage(), n);
        EXPECT_EQ(highScore(), shown[n - 1]);
        screen.key(InputAction::PageRight);
    }
}

// The division drops the fraction: 1000 / 15 = 66.67 gives 66 and 1280 / 15 = 85.33 gives 85,
// while 1080 and 2340 divide evenly into 72 and 156. The height plays no part, in portrait or
// landscape.
TEST_F(LevelSelection, TheSwipeThresholdIsAFifteenthOfTheScreenWidthInWholePixels) {
    const struct {
        int width, height;
        float threshold;
    } cases[] = {{1080, 1920, 72}, {1000, 600, 66}, {2340, 1080, 156}, {1280, 720, 85}};
    for (const auto& c : cases) {
        TestGame fresh;
        SelectionScreen other{fresh};
        other.open(c.width, c.height);
        EXPECT_EQ(other.get<LevelSelectorNavigation>(kPages).dragThreshold(), c.threshold) << c.width;
    }
}

TEST_F(LevelSelection, ASwipeTurnsThePageOnlyWhenLongerThanTheThresholdAndNeverPastTheEnds) {
    const struct {
        int from;
        float dx;
        int to;
        const char* what;
    } cases[] = {
        {1, -129, 2, "a leftward swipe past the threshold shows the next page"},
        {2, 129, 1, "a rightward one the previous page"},
        {1, -128, 1, "exactly the threshold is not a swipe"},
        {3, 128, 3, "nor the other way"},
        {1, 400, 1, "nothing lies before the first page"},
        {5, -400, 5, "nor after the last"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestGame fresh;
        SelectionScreen other{fresh};
        other.open();  // 1920 pixels wide: the threshold is 128
        auto& navigation = other.get<LevelSelectorNavigation>(kPages);
        auto& strip = other.get<UiRect>(kPages + "/Strip");
        while (navigation.currPage() < c.from) other.key(InputAction::PageRight);
        fresh.seconds(0.5);
        const Vec3 settled = strip.localPosition();
        ScoreManager::highScores()[static_cast<std::size_t>(c.from - 1)] =
            42;  // seen only if the label is set again
        other.swipe(c.dx);
        EXPECT_EQ(navigation.currPage(), c.to);
        fresh.seconds(0.5);
        EXPECT_EQ(strip.localPosition(), navigation.targetPos()) << "the strip rests on the current page";
        // Pages lie 2400 units apart and the strip moves against the page number: from 1 to 2 adds
        // 2400 * (1 - 2) = -2400, from 2 to 1 adds 2400, and a swipe that turns nothing adds 0.
        EXPECT_EQ(navigation.targetPos().x, settled.x + 2400.0f * static_cast<float>(c.from - c.to));
        // True for the two swipes of 400 pixels at the ends: long enough to count, but with no
        // page to go to. The two of exactly 128 pixels are left out, so nothing is claimed about
        // the label there.
        if (c.to == c.from && std::abs(c.dx) > 128) {
            EXPECT_EQ(other.text("Canvas/LevelSelect/HighScore"), "HIGHSCORE: 42")
                << "the label is set again";
        }
    }
}

TEST_F(LevelSelection, SwipesPastTheEndsMoveNothingAtAll) {
    screen.open();
    const Vec3 start = strip().localPosition();
    // The strip is checked right after the finger lifts, without a wait, so that one which had
    // followed and then slid back could not pass.
    screen.swipe(600);
    EXPECT_EQ(strip().localPosition(), start) << "the strip does not follow past the first page";
    EXPECT_FALSE(game.scene().tweens().isRunning(nav().tween()));
    EXPECT_EQ(nav().currPage(), 1);
}

TEST_F(LevelSelection, TheStripFollowsTheFingerAndGoesBackWhenTheSwipeIsTooShort) {
    screen.open(1280, 720);  // two thirds of a UI unit per pixel: the strip moves 1.5 units a pixel
    const float start = stripX();
    const Vec2 middle(640, 360);
    game.engine.input().pointerDown(1, middle);
    game.engine.input().pointerMove(1, middle + Vec2(-60, 0));
    game.frames(1);
    EXPECT_FLOAT_EQ(stripX(), start - 90.0f);
    // The distance counts from where the finger went down, not from the last move: 80 * 1.5 = 120
    // units in all. The 4 pixels of vertical movement change nothing.
    game.engine.input().pointerMove(1, middle + Vec2(-80, 4));
    game.frames(1);
    EXPECT_FLOAT_EQ(stripX(), start - 120.0f);
    game.engine.input().pointerUp(1, middle + Vec2(-80, 4));  // 80 pixels: under the threshold of 85
    game.frames(1);
    EXPECT_EQ(nav().currPage(), 1);
    game.seconds(0.5);
    EXPECT_FLOAT_EQ(stripX(), start);
}

TEST_F(LevelSelection, ASecondSwipeStopsTheFirstMoveAndStartsFromWhereTheStripIs) {
    screen.open();
    const float page1 = stripX();
    screen.swipe(-300);
    const TweenHandle first = nav().tween();
    game.seconds(0.1);
    ASSERT_TRUE(game.scene().tweens().isRunning(first));
    const float between = stripX();
    // The strip must really be under way between pages 1 and 2, or the checks below would show
    // nothing about a move cut short.
    ASSERT_LT(between, page1);
    ASSERT_GT(between, page1 - 2400.0f);

    // Pressed and moved by hand rather than with swipe(), to look at the strip before the finger
    // lifts. On a screen 1920 pixels wide a pixel is one unit, so 300 pixels move it 300 units.
    game.engine.input().pointerDown(1, Vec2(960, 540));
    game.engine.input().pointerMove(1, Vec2(660, 540));
    game.frames(1);
    EXPECT_FALSE(game.scene().tweens().isRunning(first));
    EXPECT_FLOAT_EQ(stripX(), between - 300.0f) << "the finger takes the strip where it was";
    game.engine.input().pointerUp(1, Vec2(660, 540));
    game.frames(2);
    // The first swipe had already made page 2 the current one, so the second leads to page 3,
    // which is 2 * 2400 = 4800 units from the start. Two frames after the lift the strip has left
    // the finger's place but has not arrived.
    EXPECT_EQ(nav().currPage(), 3);
    EXPECT_LT(stripX(), between - 300.0f);
    EXPECT_GT(stripX(), page1 - 4800.0f);
    game.seconds(0.5);
    EXPECT_FLOAT_EQ(stripX(), page1 - 4800.0f);
}

TEST_F(LevelSelection, PageKeysAndArrowButtonsTurnThePagesToo) {
    screen.open();
    auto& prev = screen.get<Button>("Canvas/LevelSelect/PrevPage");
    auto& next = screen.get<Button>("Canvas/LevelSelect/NextPage");
    EXPECT_FALSE(prev.interactable) << "nothing lies before the first page";
    EXPECT_TRUE(next.interactable);
    screen.key(InputAction::PageRight);
    EXPECT_EQ(nav().currPage(), 2);
    screen.tap("Canvas/LevelSelect/NextPage");
    EXPECT_EQ(nav().currPage(), 3);
    screen.key(InputAction::PageLeft);
    EXPECT_EQ(nav().currPage(), 2);
    EXPECT_TRUE(prev.interactable);
    // From page 2 the first tap reaches page 1; the second finds nothing before it and leaves the
    // page as it is.
    screen.tap("Canvas/LevelSelect/PrevPage");
    screen.tap("Canvas/LevelSelect/PrevPage");
    EXPECT_EQ(nav().currPage(), 1);
    game.seconds(0.5);
    EXPECT_FLOAT_EQ(stripX(), nav().targetPos().x);
    goTo(5);
    EXPECT_FALSE(next.interactable) << "nor after the last";
}

TEST_F(LevelSelection, TheShopButtonSwapsTheScreenForTheShopAndItsBackButtonSwapsThemBack) {
    screen.open();
    screen.key(InputAction::PageRight);
    screen.tap("Canvas/LevelSelect/Shop");
    EXPECT_TRUE(screen.at("Canvas/Shop").isActiveInScene());
    EXPECT_FALSE(screen.at("Canvas/LevelSelect").isActiveInScene());
    screen.tap("Canvas/Shop/Back");
    EXPECT_TRUE(screen.at("Canvas/LevelSelect").isActiveInScene());
    EXPECT_FALSE(screen.at("Canvas/Shop").isActiveInScene());
    EXPECT_EQ(nav().currPage(), 2) << "the level pages stay where they were";
    EXPECT_TRUE(play(1).interactable);
}

TEST_F(LevelSelection, BackFadesOutToTheMainMenuByButtonOrKey) {
    // Each way out ends in another scene, so each starts from a game of its own. The change falls
    // between 0.9 and 1.1 seconds, because the fade has to finish before the scene is left.
    for (bool byKey : {false, true}) {
        TestGame fresh;
        SelectionScreen other{fresh};
        other.open();
        if (byKey)
            other.key(InputAction::Back);
        else
            other.tap("Canvas/LevelSelect/Back");
        fresh.seconds(0.9);
        EXPECT_EQ(fresh.engine.activeSceneName(), "LevelSelection");
        fresh.seconds(0.2);
        EXPECT_EQ(fresh.engine.activeSceneName(), "Menu") << byKey;
    }
}

TEST_F(LevelSelection, PlayStartsTheLevelBehindTheLoadingScreen) {
    screen.open();
    screen.key(InputAction::Confirm);  // Enter plays the level on the page shown
    EXPECT_TRUE(screen.at("Canvas/Loader").isActiveInScene());
    // The selection scene stays active behind the loading screen for at least this long;
    // waitForScene() then allows up to 10 more seconds of game time for the change.
    game.seconds(2.9);
    EXPECT_EQ(game.engine.activeSceneName(), "LevelSelection");
    EXPECT_TRUE(screen.waitForScene("Level1"));
}

TEST_F(LevelSelection, OnKeysTheFocusMovesWithThePagesAndEnterPlaysTheLevelShown) {
    LevelManager::UnlockLevel(1);
    screen.open();
    auto& ui = game.scene().system<platform::UiSystem>();
    ui.focus(play(1));
    screen.key(InputAction::PageRight);
    game.seconds(0.5);
    EXPECT_EQ(ui.focusedControl(), &play(2)) << "the focus stays on the play button";
    screen.key(InputAction::PageRight);
    game.seconds(0.5);
    EXPECT_NE(ui.focusedControl(), &play(2)) << "level 3 is locked: its button takes no focus";
    screen.key(InputAction::PageLeft);
    game.seconds(0.5);
    // Back on page 2, Enter must start Level2: not the level whose button was focused first, nor
    // the locked one visited in between.
    screen.key(InputAction::Confirm);
    EXPECT_TRUE(screen.at("Canvas/Loader").isActiveInScene());
    EXPECT_TRUE(screen.waitForScene("Level2"));
}

TEST_F(LevelSelection, ThereIsAPagePerLevelOfTheSceneListAndEachPlaysItsOwnLevel) {
    for (int n = 1; n <= 5; ++n) LevelManager::UnlockLevel(n - 1);
    screen.open();
    ASSERT_EQ(nav().maxPage, game::levelCount(game.engine.scenes()));
    ASSERT_EQ(nav().maxPage, 5);
    EXPECT_EQ(game.scene().find(page(6)), nullptr);
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(screen.text(page(n) + "/Name"), "LEVEL " + std::to_string(n));
        EXPECT_FALSE(screen.text(page(n) + "/Place").empty());
        EXPECT_GT(screen.at(page(n) + "/Picture").childCount(), 0u) << "the level's picture";
    }
    goTo(4);
    screen.tap(page(4) + "/Play");
    EXPECT_TRUE(screen.at("Canvas/Loader").isActiveInScene());
    EXPECT_TRUE(screen.waitForScene("Level4"));
}

TEST(Levels, TheCountIsTheRunOfLevelScenesFromOne) {
    struct Case {
        std::vector<std::string> scenes;
        int count;
    };
    // Counting starts at Level1 and stops at the first gap, so Level1, Level2, Level4 gives 2 and
    // a list without Level1 gives 0. The order of the list does not matter: Level3, Level1, Level2
    // gives 3. Other scene names are passed over.
    const std::vector<Case> cases = {
        {{}, 0},
        {{"Title", "Level1", "Level2", "End"}, 2},
        {{"Level2", "Level3"}, 0},
        {{"Level1", "Level2", "Level4"}, 2},
        {{"Level3", "Level1", "Level2"}, 3},
    };
    for (const Case& c : cases) {
        platform::SceneList list;
        for (const std::string& name : c.scenes) list.add(name, [](platform::Scene&) {});
        EXPECT_EQ(game::levelCount(list), c.count) << ::testing::PrintToString(c.scenes);
    }
}
