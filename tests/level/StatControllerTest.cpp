/*
 * Checks what the HUD and the end panels show, and what is saved, as coins, score and hit points
 * change. Every test calls start(), which builds a scene with seven text labels and one
 * StatController wired to them, then changes a value, has the controller refresh and reads the
 * labels. Coins and high scores are kept by managers outside the scene, so a test that needs a
 * starting value sets it before start().
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "save/CoinManager.h"
#include "save/ScoreManager.h"
#include "save/SerializationManager.h"
#include "shared/StatController.h"
#include "support/TestGame.h"

using namespace platform;
using game::StatController;
using testing_support::TestGame;

namespace {

struct Hud : ::testing::Test {
    TestGame game;
    StatController* stats = nullptr;
    // Owned by the scene, and unset until start() fills them in.
    Text *coins, *hp, *score, *winCoins, *loseCoins, *winScore, *loseScore;

    // Can be called again within a test: the new scene replaces the old one and every pointer is
    // set anew.
    void start() {
        game.build([&](Scene& s) {
            auto label = [&](const char* name) { return &s.createObject(name).addComponent<Text>(); };
            coins = label("coins");
            hp = label("hp");
            score = label("score");
            winCoins = label("winCoins");
            loseCoins = label("loseCoins");
            winScore = label("winScore");
            loseScore = label("loseScore");
            stats = &s.createObject("stats").addComponent<StatController>();
            stats->coinText = coins;
            stats->healthText = hp;
            stats->scoreText = score;
            stats->winCoinText = winCoins;
            stats->loseCoinText = loseCoins;
            stats->winScoreText = winScore;
            stats->loseScoreText = loseScore;
            stats->setHighScoreOfIndex = 2;
        });
        game.frames(1);
    }
    // Scores as one kill does: adds 20 points, then calls SetScoreText(), which refreshes the
    // labels and also compares the score with the high score.
    void kill() {
        stats->sceneScoreAmount += 20;
        stats->SetScoreText();
    }
    std::filesystem::file_time_type highScoreFileTime() {
        return std::filesystem::last_write_time(game::SerializationManager::pathFor("high_scores"));
    }
};

}  // namespace

TEST_F(Hud, CoinsShowTheBalanceAndWhatThisLevelCollected) {
    game::CoinManager::AddAmount(250);
    start();
    EXPECT_EQ(coins->text, "COINS: 250");
    EXPECT_EQ(winCoins->text, "COINS COLLECTED: 0");
    EXPECT_EQ(loseCoins->text, "COINS COLLECTED: 0");
    // The panels count from the balance at the level's start: 260 now less 250 then gives 10.
    game::CoinManager::AddAmount(10);
    stats->SetCoinText();
    EXPECT_EQ(coins->text, "COINS: 260");
    EXPECT_EQ(winCoins->text, "COINS COLLECTED: 10");
    EXPECT_EQ(loseCoins->text, "COINS COLLECTED: 10");
}

TEST_F(Hud, ScoreReadsTheSameEverywhereAndHitPointsGoToTheHud) {
    start();
    EXPECT_EQ(score->text, "SCORE: 0");
    kill();
    for (Text* t : {score, winScore, loseScore}) EXPECT_EQ(t->text, "SCORE: 20");
    stats->SetHealthText(-5);
    EXPECT_EQ(hp->text, "HP: -5");
}

TEST_F(Hud, TheHitPointsTurnWarmBelowThirtyAndBackAboveIt) {
    start();
    const Color own{0.5f, 1.0f, 0.6f, 1.0f};
    hp->color = own;
    struct Case {
        int hp;
        bool warm;
    };
    // Thirty itself is not yet low, 29 is. The 55 comes after the low values to show that the
    // label's own colour returns.
    for (const Case c : {Case{100, false}, Case{30, false}, Case{29, true}, Case{0, true}, Case{55, false}}) {
        stats->SetHealthText(c.hp);
        SCOPED_TRACE(c.hp);
        EXPECT_EQ(hp->color, c.warm ? stats->lowHealthColor : own);
    }
}

TEST_F(Hud, TheHighScoreIsSavedOnlyWhenStrictlyBeaten) {
    game::ScoreManager::highScores()[2] = 40;
    // Writes the file first, since reading the time of a missing file would throw.
    game::ScoreManager::SaveData();
    start();
    const auto written = highScoreFileTime();
    kill();
    kill();  // 40: equal does not beat it
    EXPECT_EQ(game::ScoreManager::highScores()[2], 40);
    EXPECT_EQ(highScoreFileTime(), written);
    kill();
    EXPECT_EQ(game::ScoreManager::highScores()[2], 60);
    // Read back from the file, so a high score changed only in memory would not pass.
    auto stored = game::SerializationManager::Load("high_scores");
    ASSERT_TRUE(stored);
    EXPECT_EQ(std::get<std::vector<std::int32_t>>(*stored).at(2), 60);
}

TEST_F(Hud, AHighScoreSlotOutsideTheTableIsReportedNotACrash) {
    start();
    stats->setHighScoreOfIndex = 9;
    kill();
    EXPECT_EQ(score->text, "SCORE: 20");
    EXPECT_EQ(game.log.countContaining(LogLevel::Error, "no high-score slot 9"), 1);
}

TEST_F(Hud, ANewLevelsControllerReplacesTheOldInstance) {
    start();
    // The handle turns null once its object is gone, whereas the plain pointer in stats is
    // overwritten by the second start().
    Handle<StatController> first(stats);
    start();
    EXPECT_TRUE(first == nullptr);
    EXPECT_EQ(StatController::instance.get(), stats);
}
