// The progress records: first-use loading, their fall-backs, and what they write.
#include <gtest/gtest.h>

#include <climits>

#include "platform/core/SceneList.h"
#include "save/CoinManager.h"
#include "save/HintManager.h"
#include "save/LevelCount.h"
#include "save/LevelManager.h"
#include "save/NrbfCodec.h"
#include "save/PurchaseShipsManager.h"
#include "save/SaveBytes.h"
#include "save/ScoreManager.h"
#include "save/SerializationManager.h"
#include "support/ShippedContent.h"
#include "support/TestGame.h"

using namespace save_tests;
using game::CoinManager;
using game::encodeNrbf;
using game::HintManager;
using game::LevelManager;
using game::PurchaseShipsManager;
using game::SaveValue;
using game::ScoreManager;
using game::SerializationManager;
using platform::LogLevel;

namespace {

// The path follows this text directly, with no separator, so expected messages are built by plain
// concatenation.
const std::string kLoadError = "Can't load file on path";

// Base of the record tests. store and stored go straight to the files through the codec, past the
// managers, so a test can prepare a file before a record is first used and check the disk apart
// from what the manager holds in memory. The paths come from SerializationManager, which keeps
// both sides on the same file.
class RecordsTest : public ::testing::Test {
  protected:
    testing_support::TestGame game;

    static std::string file(const std::string& key) { return SerializationManager::pathFor(key); }
    static void store(const std::string& key, const SaveValue& value) {
        writeBytes(file(key), encodeNrbf(value));
    }
    // Gives nullopt for a missing file and for an undecodable one alike; tests that must tell
    // these apart read the raw bytes instead.
    static std::optional<SaveValue> stored(const std::string& key) {
        auto bytes = readBytes(file(key));
        return bytes ? game::decodeNrbf(*bytes) : std::nullopt;
    }
    // Reads the log of the fixture's own game. Tests that build a second TestGame count in that
    // one's log instead.
    int loadErrors(const std::string& key) const {
        return game.log.count(LogLevel::Error, kLoadError + file(key));
    }
};

}  // namespace

// ---- CoinManager ----

TEST_F(RecordsTest, CoinsStartAtZeroAndWriteNothingUntilTheBalanceChanges) {
    EXPECT_EQ(CoinManager::GetAmount(), 0);
    // Reading the balance must not even create the save folder; the first change does.
    EXPECT_FALSE(exists(SerializationManager::folder()));
    CoinManager::AddAmount(120);
    EXPECT_EQ(readBytes(file("coins")), kCoins120);
}

TEST_F(RecordsTest, CoinsLoadOnFirstUseAndEveryChangeIsWritten) {
    store("coins", std::int32_t{50});
    // The change comes before any read, so AddAmount itself has to load the 50 first. Without that
    // the file would end up holding 10 instead of 60.
    CoinManager::AddAmount(10);
    EXPECT_EQ(CoinManager::GetAmount(), 60);
    EXPECT_EQ(stored("coins"), SaveValue(std::int32_t{60}));
}

TEST_F(RecordsTest, DeductingMoreThanTheBalanceStoresANegativeBalance) {
    store("coins", std::int32_t{30});
    CoinManager::DeductAmount(50);
    EXPECT_EQ(CoinManager::GetAmount(), -20);
    EXPECT_EQ(stored("coins"), SaveValue(std::int32_t{-20}));
}

TEST_F(RecordsTest, CoinBalanceSaturatesInsteadOfOverflowing) {
    // Five below the limit, adding 10 would pass it by 5, so the balance stops at INT_MAX.
    // Deducting INT_MIN amounts to adding 2147483648, a number that a 32-bit int can't hold, so
    // simply negating the argument would overflow.
    store("coins", std::int32_t{INT_MAX - 5});
    CoinManager::AddAmount(10);
    EXPECT_EQ(CoinManager::GetAmount(), INT_MAX);
    CoinManager::DeductAmount(INT_MIN);
    EXPECT_EQ(CoinManager::GetAmount(), INT_MAX);
}

TEST_F(RecordsTest, UnusableCoinFileKeepsZeroAndIsKeptAsideAtTheNextChange) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // The first file can't be decoded at all; the second decodes well but holds the wrong type.
    // Both must be treated as unusable.
    const Case cases[] = {{"cut after the header", kHeader}, {"a boolean instead", encodeNrbf(true)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs records that are not loaded yet: the first one ends with a balance of
        // 10, while the next expects 0 again. The file is written after this line and before the
        // first GetAmount, which is what loads it.
        testing_support::TestGame fresh;
        writeBytes(file("coins"), c.bytes);
        EXPECT_EQ(CoinManager::GetAmount(), 0);
        EXPECT_EQ(fresh.log.count(LogLevel::Error, kLoadError + file("coins")), 1);
        EXPECT_EQ(readBytes(file("coins")), c.bytes);  // untouched until the balance changes
        // This first save after the failed load moves the unusable bytes to the .corrupt file
        // before the new balance takes their place.
        CoinManager::AddAmount(10);
        EXPECT_EQ(stored("coins"), SaveValue(std::int32_t{10}));
        EXPECT_EQ(readBytes(file("coins") + ".corrupt"), c.bytes);
    }
}

// ---- LevelManager ----

TEST_F(RecordsTest, FirstUseOfLevelsWritesOnlyTheFirstLevelUnlocked) {
    // The call has to come before the file check, because the first use is what writes the default
    // file. Coins differ here: reading them writes nothing.
    EXPECT_EQ(LevelManager::levelsUnlocked(), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(readBytes(file("levels_unlocked")), kFirstLevelsUnlocked);
}

TEST_F(RecordsTest, UnlockLevelChangesAndWritesOnlyIndicesOfLevels) {
    struct Case {
        int index;
        bool writes;
        std::vector<bool> after;
    };
    // Index 4 is the last level and 5 the first one past it. Index 0 is already unlocked, yet it
    // is still written: the write depends on the index being valid, not on a flag changing.
    const Case cases[] = {
        {4, true, {true, false, false, false, true}},         {0, true, {true, false, false, false, false}},
        {5, false, {true, false, false, false, false}},       {-1, false, {true, false, false, false, false}},
        {INT_MIN, false, {true, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        testing_support::TestGame fresh;
        LevelManager::levelsUnlocked();  // first use writes the first file
        // With the file of the first use gone, a file found afterwards can only come from
        // UnlockLevel. The later levelsUnlocked call doesn't bring it back, since the record is
        // already loaded.
        std::filesystem::remove(file("levels_unlocked"));
        LevelManager::UnlockLevel(c.index);
        EXPECT_EQ(LevelManager::levelsUnlocked(), c.after);
        EXPECT_EQ(exists(file("levels_unlocked")), c.writes);
        if (c.writes) {
            EXPECT_EQ(stored("levels_unlocked"), SaveValue(c.after));
        }
    }
}

TEST_F(RecordsTest, LevelsLoadTheStoredFlagsAtTheirStoredLength) {
    // Seven flags, two more than there are levels: the extra ones are kept, not cut off.
    const std::vector<bool> longer{true, true, true, false, false, true, true};
    store("levels_unlocked", longer);
    EXPECT_EQ(LevelManager::levelsUnlocked(), longer);
}

TEST_F(RecordsTest, ShortLevelArrayIsPaddedKeepingTheProgressThere) {
    store("levels_unlocked", std::vector<bool>{true, true});
    EXPECT_EQ(LevelManager::levelsUnlocked(), (std::vector<bool>{true, true, false, false, false}));
    // Unlocking saves the whole padded array, so the file grows from two flags to five.
    LevelManager::UnlockLevel(4);
    EXPECT_EQ(stored("levels_unlocked"), SaveValue(std::vector<bool>{true, true, false, false, true}));

    testing_support::TestGame fresh;
    // Padding alone would leave five locked levels; the first one is unlocked even when the stored
    // array is empty.
    store("levels_unlocked", std::vector<bool>{});
    EXPECT_EQ(LevelManager::levelsUnlocked(), (std::vector<bool>{true, false, false, false, false}));
}

TEST_F(RecordsTest, UnusableLevelFileIsReplacedByTheDefaultAtOnceAndKeptAside) {
    // The second file has the right number of entries, but as integers, which are not converted to
    // flags.
    const Bytes cases[] = {kHeader, encodeNrbf(std::vector<std::int32_t>{1, 1, 1, 1, 1})};
    for (const Bytes& bytes : cases) {
        testing_support::TestGame fresh;
        writeBytes(file("levels_unlocked"), bytes);
        EXPECT_EQ(LevelManager::levelsUnlocked(), (std::vector<bool>{true, false, false, false, false}));
        EXPECT_EQ(fresh.log.count(LogLevel::Error, kLoadError + file("levels_unlocked")), 1);
        // Unlike the coins, which wait for a change, the default replaces the bad file during the
        // first use, and the old bytes are set aside in the same step.
        EXPECT_EQ(readBytes(file("levels_unlocked")), kFirstLevelsUnlocked);
        EXPECT_EQ(readBytes(file("levels_unlocked") + ".corrupt"), bytes);
    }
}

// ---- ScoreManager ----

TEST_F(RecordsTest, FirstUseOfHighScoresWritesFiveZeros) {
    EXPECT_EQ(ScoreManager::highScores(), std::vector<int>(5, 0));
    EXPECT_EQ(readBytes(file("high_scores")), kFirstHighScores);
}

TEST_F(RecordsTest, HighScoresChangedByCallersAreWrittenBySaveData) {
    store("high_scores", std::vector<std::int32_t>{10, 20, 30, 40, 50});
    // highScores returns a reference to the record itself, so this assignment changes the stored
    // vector; SaveData then writes the whole array, here with 30 replaced by 300.
    ScoreManager::highScores()[2] = 300;
    ScoreManager::SaveData();
    EXPECT_EQ(stored("high_scores"), SaveValue(std::vector<std::int32_t>{10, 20, 300, 40, 50}));
}

TEST_F(RecordsTest, ShortOrUnusableHighScoreFiles) {
    store("high_scores", std::vector<std::int32_t>{70, 80});
    // Missing scores are filled with zeros behind the stored ones, so 70 and 80 stay with the
    // first two levels.
    EXPECT_EQ(ScoreManager::highScores(), (std::vector<int>{70, 80, 0, 0, 0}));

    testing_support::TestGame fresh;
    const Bytes wrongShape = encodeNrbf(std::int32_t{70});
    writeBytes(file("high_scores"), wrongShape);
    EXPECT_EQ(ScoreManager::highScores(), std::vector<int>(5, 0));
    EXPECT_EQ(fresh.log.count(LogLevel::Error, kLoadError + file("high_scores")), 1);
    EXPECT_EQ(readBytes(file("high_scores")), kFirstHighScores);
    EXPECT_EQ(readBytes(file("high_scores") + ".corrupt"), wrongShape);
}

// ---- PurchaseShipsManager ----

TEST_F(RecordsTest, ShipRecordFirstUseLoadsNothing) {
    EXPECT_EQ(PurchaseShipsManager::equippedShipId(), 0);
    EXPECT_TRUE(PurchaseShipsManager::purchasedShips().empty());
    EXPECT_FALSE(exists(SerializationManager::folder()));
}

TEST_F(RecordsTest, FirstShipInitialisationBuysAndEquipsShipZero) {
    // The argument is the number of ships: three flags are made, with ship 0 bought and equipped,
    // and both files are written.
    PurchaseShipsManager::InitialiseShips(3);
    EXPECT_EQ(PurchaseShipsManager::purchasedShips(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(PurchaseShipsManager::equippedShipId(), 0);
    EXPECT_EQ(stored("purchased_ships"), SaveValue(std::vector<bool>{true, false, false}));
    EXPECT_EQ(stored("equipped_ship_id"), SaveValue(std::int32_t{0}));
}

TEST_F(RecordsTest, ShipInitialisationWithoutShipsWritesNothing) {
    PurchaseShipsManager::InitialiseShips(0);
    EXPECT_TRUE(PurchaseShipsManager::purchasedShips().empty());
    EXPECT_FALSE(exists(SerializationManager::folder()));
}

TEST_F(RecordsTest, SavedShipsReplaceTheFreshOnesAndAreReReadAtEachInitialisation) {
    store("purchased_ships", std::vector<bool>{true, true, false, true});
    store("equipped_ship_id", std::int32_t{3});
    // The four saved flags stay although only three ships exist, but the equipped id must lie in 0
    // to 2, so 3 becomes 0.
    PurchaseShipsManager::InitialiseShips(3);  // a file from when more ships were authored
    EXPECT_EQ(PurchaseShipsManager::purchasedShips(), (std::vector<bool>{true, true, false, true}));
    EXPECT_EQ(PurchaseShipsManager::equippedShipId(), 0);  // ship 3 is not authored any more

    PurchaseShipsManager::purchasedShips()[2] = true;  // changed in memory, not saved
    // Reading the files again drops the unsaved purchase of ship 2. The equipped id returns as 3,
    // which shows that the earlier fall-back to 0 changed memory only and left the file alone.
    PurchaseShipsManager::InitialiseShips(4);
    EXPECT_EQ(PurchaseShipsManager::purchasedShips(), (std::vector<bool>{true, true, false, true}));
    EXPECT_EQ(PurchaseShipsManager::equippedShipId(), 3);
}

// The two files count as one record: with the equipped id missing, the saved flags are not used
// either, and the fresh default overwrites them on disk.
TEST_F(RecordsTest, PurchasedShipsWithoutAnEquippedShipFallBackToShipZero) {
    store("purchased_ships", std::vector<bool>{true, true, true});
    PurchaseShipsManager::InitialiseShips(3);
    EXPECT_EQ(PurchaseShipsManager::purchasedShips(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(stored("purchased_ships"), SaveValue(std::vector<bool>{true, false, false}));
    EXPECT_EQ(stored("equipped_ship_id"), SaveValue(std::int32_t{0}));
}

TEST_F(RecordsTest, ShortShipArrayIsPaddedAndABadEquippedIdFallsBackToShipZero) {
    struct Case {
        std::vector<bool> saved;
        std::int32_t equipped;
        std::vector<bool> ships;
        int equippedAfter;
    };
    // With four ships the valid ids are 0 to 3, so -1 and 4 fall back to 0. The last case keeps id
    // 2 although no ship is bought: the id is checked against the number of ships, not against the
    // purchases.
    const Case cases[] = {
        {{true, true}, 1, {true, true, false, false}, 1},
        {{true}, -1, {true, false, false, false}, 0},
        {{true, false, true}, 4, {true, false, true, false}, 0},
        {{}, 2, {false, false, false, false}, 2},  // grown only: no entry becomes bought
    };
    for (const Case& c : cases) {
        testing_support::TestGame fresh;
        store("purchased_ships", c.saved);
        store("equipped_ship_id", c.equipped);
        PurchaseShipsManager::InitialiseShips(4);
        EXPECT_EQ(PurchaseShipsManager::purchasedShips(), c.ships) << c.equipped;
        EXPECT_EQ(PurchaseShipsManager::equippedShipId(), c.equippedAfter) << c.equipped;
    }
}

TEST_F(RecordsTest, UnusableShipFileFallsBackAndIsKeptAside) {
    const Bytes wrongShape = encodeNrbf(std::vector<std::int32_t>{1});
    writeBytes(file("equipped_ship_id"), wrongShape);
    // This file is valid, yet its second purchase is lost, because the unusable equipped id makes
    // the whole record fall back.
    store("purchased_ships", std::vector<bool>{true, true});
    PurchaseShipsManager::InitialiseShips(2);
    EXPECT_EQ(loadErrors("equipped_ship_id"), 1);
    EXPECT_EQ(PurchaseShipsManager::purchasedShips(), (std::vector<bool>{true, false}));
    EXPECT_EQ(stored("equipped_ship_id"), SaveValue(std::int32_t{0}));
    EXPECT_EQ(readBytes(file("equipped_ship_id") + ".corrupt"), wrongShape);
}

TEST_F(RecordsTest, ShipLoadDataReadsBothFilesBeforeTestingEither) {
    writeBytes(file("purchased_ships"), kHeader);
    writeBytes(file("equipped_ship_id"), kHeader);
    // Both errors must appear in the log, so a short-circuit that stops after the first failed
    // load would break this test.
    EXPECT_FALSE(PurchaseShipsManager::LoadData());
    EXPECT_EQ(loadErrors("purchased_ships"), 1);
    EXPECT_EQ(loadErrors("equipped_ship_id"), 1);
}

// The records keep one entry per level: the shipped scene list has exactly that many levels, level
// N at build index N + 1.
TEST(LevelCount, TheShippedSceneListHoldsOneSceneForEachLevelTheRecordsKeep) {
    testing_support::TestGame game;
    testing_support::useShippedScenes(game);
    const platform::SceneList& scenes = game.engine.scenes();
    for (int level = 1; level <= game::kLevelCount; ++level)
        EXPECT_EQ(scenes.indexOf("Level" + std::to_string(level)), level + 1) << "Level" << level;
    // The name after the last level must be missing; otherwise a scene list with more levels than
    // the records hold would still pass.
    EXPECT_FALSE(scenes.indexOf("Level" + std::to_string(game::kLevelCount + 1)).has_value());
    EXPECT_EQ(LevelManager::levelsUnlocked().size(), std::size_t{game::kLevelCount});
    EXPECT_EQ(ScoreManager::highScores().size(), std::size_t{game::kLevelCount});
}

// ---- HintManager ----

TEST_F(RecordsTest, HintsCountAsNotShownUntilMarkedAndAnUnusableFileIsKeptAside) {
    struct Case {
        const char* name;
        std::optional<Bytes> file;
        bool shown;
        int loadErrors;
    };
    // A missing file is a normal state and logs nothing, while one with the wrong type or a cut
    // one logs an error. All three count as not shown.
    const Case cases[] = {{"no file (a save from before the hints)", std::nullopt, false, 0},
                          {"shown", encodeNrbf(true), true, 0},
                          {"a number instead", encodeNrbf(std::int32_t{1}), false, 1},
                          {"cut after the header", kHeader, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TestGame fresh;
        if (c.file) writeBytes(file("hints_shown"), *c.file);
        EXPECT_EQ(HintManager::Shown(), c.shown);
        EXPECT_EQ(fresh.log.count(LogLevel::Error, kLoadError + file("hints_shown")), c.loadErrors);
        // Both sides are optionals, so this covers the missing file too: nullopt must still equal
        // nullopt after the read.
        EXPECT_EQ(readBytes(file("hints_shown")), c.file) << "reading writes nothing";
        HintManager::MarkShown();
        EXPECT_TRUE(HintManager::Shown());
        EXPECT_EQ(readBytes(file("hints_shown")), encodeNrbf(true));
        // Only an unusable file is set aside; a readable one is simply replaced.
        if (c.loadErrors) EXPECT_EQ(readBytes(file("hints_shown") + ".corrupt"), c.file);
    }
}
