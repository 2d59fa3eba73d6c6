// The writer thread: a save hands its value over and returns; the latest value of each key is
// written, keys in the order of their latest saves; flush waits for the disk.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <tuple>

#include "platform/core/Scene.h"
#include "save/CoinManager.h"
#include "save/SaveBytes.h"
#include "save/ScoreManager.h"
#include "save/SerializationManager.h"
#include "support/TestGame.h"
#include "support/WasmSkips.h"

using namespace save_tests;
using game::SerializationManager;
using platform::LogLevel;
namespace fs = std::filesystem;

namespace {

class SaveWriterTest : public ::testing::Test {
  protected:
    SaveWriterTest() { SerializationManager::setWriteMode(SerializationManager::WriteMode::Background); }

    std::string file(const std::string& key) const {
        return game.dataDir() + "/saves/quorvane_game_" + key + ".save";
    }

    /// Holds the writer inside its first write until release(); returns once it is held. After each
    /// write, `onWrite` runs on the writer thread.
    void holdTheFirstWrite(std::function<void()> onWrite = [] {}) {
        SerializationManager::setAfterWrite([this, onWrite] {
            onWrite();
            if (++writes_ == 1) {
                held_.set_value();
                released_.wait();
            }
        });
        ASSERT_TRUE(SerializationManager::Save("settings", std::vector<bool>{true, true, true}));
        held_.get_future().wait();
    }
    void release() { release_.set_value(); }

    testing_support::TestGame game;

  private:
    std::atomic<int> writes_ = 0;
    std::promise<void> held_;
    std::promise<void> release_;
    std::shared_future<void> released_ = release_.get_future().share();
};

}  // namespace

// A shop purchase saves the ships and then the coins: whatever was saved before, a file saved
// later never lands before one saved earlier, so that a game cut off between two writes keeps the
// earlier. The writer is held in a first write while the saves pile up.
TEST_F(SaveWriterTest, TheLatestValueOfEachKeyIsWrittenInTheOrderOfTheLatestSaves) {
    SKIP_WITHOUT_THREADS();
    using game::SaveValue;
    using Snapshot = std::tuple<std::optional<SaveValue>, std::optional<SaveValue>,
                                std::optional<SaveValue>>;  // coins, ships, equipped ship
    std::mutex seenMutex;
    std::vector<Snapshot> seen;
    holdTheFirstWrite([&] {
        std::lock_guard lock(seenMutex);
        seen.emplace_back(SerializationManager::inspect("coins").value,
                          SerializationManager::inspect("purchased_ships").value,
                          SerializationManager::inspect("equipped_ship_id").value);
    });
    const std::vector<bool> before{true, false}, bought{true, true};
    ASSERT_TRUE(SerializationManager::Save("coins", std::int32_t{1}));
    ASSERT_TRUE(SerializationManager::Save("purchased_ships", before));
    ASSERT_TRUE(SerializationManager::Save("equipped_ship_id", std::int32_t{1}));
    // Coins picked up one after another only mark the balance; the marks keep their place too.
    for (std::int32_t coins = 2; coins <= 500; ++coins)
        ASSERT_TRUE(SerializationManager::SaveOften("coins", coins));
    ASSERT_TRUE(SerializationManager::Save("purchased_ships", bought));
    // Not yet on disk, but a load sees what was saved.
    EXPECT_EQ(SerializationManager::Load("coins"), SaveValue(std::int32_t{500}));
    EXPECT_EQ(SerializationManager::Load("purchased_ships"), SaveValue(bought));
    release();
    SerializationManager::flush();

    const SaveValue one{std::int32_t{1}}, last{std::int32_t{500}}, ships{bought};
    const std::vector<Snapshot> expected = {
        {std::nullopt, std::nullopt, std::nullopt},  // the write that held the writer
        {std::nullopt, std::nullopt, one},           // the equipped ship, now the earliest save waiting
        {last, std::nullopt, one},  // the coins' latest value, saved before the ships' latest
        {last, ships, one},
    };
    std::lock_guard lock(seenMutex);
    EXPECT_EQ(seen, expected) << "values superseded before their write are never written";
}

// Marked and fully saved values of one key: the one saved last is written, and the only one.
TEST_F(SaveWriterTest, OfAMarkAndAFullSaveOfOneKeyTheLaterWins) {
    SKIP_WITHOUT_THREADS();
    std::atomic<int> writes = 0;
    holdTheFirstWrite([&] { ++writes; });
    ASSERT_TRUE(SerializationManager::SaveOften("coins", 7));
    ASSERT_TRUE(SerializationManager::Save("coins", std::int32_t{8}));
    ASSERT_TRUE(SerializationManager::Save("high_scores", std::vector<std::int32_t>(5, 1)));
    ASSERT_TRUE(SerializationManager::Save("high_scores", std::vector<std::int32_t>(5, 2)));
    ASSERT_TRUE(SerializationManager::SaveOften("high_scores_total", 3));
    ASSERT_TRUE(SerializationManager::SaveOften("high_scores_total", 4));
    EXPECT_EQ(SerializationManager::Load("coins"), game::SaveValue(std::int32_t{8}));
    release();
    SerializationManager::flush();
    EXPECT_EQ(SerializationManager::inspect("coins").value, game::SaveValue(std::int32_t{8}));
    ASSERT_TRUE(SerializationManager::Save("coins", std::int32_t{9}));
    ASSERT_TRUE(SerializationManager::SaveOften("coins", 10));
    SerializationManager::flush();
    EXPECT_EQ(SerializationManager::inspect("coins").value, game::SaveValue(std::int32_t{10}));
    EXPECT_EQ(SerializationManager::inspect("high_scores_total").value, game::SaveValue(std::int32_t{4}));
    EXPECT_EQ(writes, 1 + 3 + 1) << "held write; coins, scores, total; coins";
}

// Saves made one a frame never wake the writer, which looks for them by itself: they reach the
// disk all the same, without a flush.
TEST_F(SaveWriterTest, SavesMadeWhileTheWriterLooksForWorkReachTheDiskWithoutAFlush) {
    SKIP_WITHOUT_THREADS();
    for (std::int32_t coins = 1; coins <= 3; ++coins) {
        ASSERT_TRUE(SerializationManager::SaveOften("coins", coins));
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (SerializationManager::inspect("coins").value != game::SaveValue(coins) &&
               std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(SerializationManager::inspect("coins").value, game::SaveValue(coins));
    }
}

// In a fight, coins picked up and high scores beaten make no heap call on any thread once the
// first of each has been written: neither the game's, which hands them over, nor the writer's.
TEST_F(SaveWriterTest, SavesOfAFightMakeNoHeapCallOnAnyThreadOnceTheFirstOfEachIsWritten) {
    SKIP_WITHOUT_THREADS();
    std::vector<int>& scores = game::ScoreManager::highScores();
    auto fight = [&](int rounds) {
        for (int i = 0; i < rounds; ++i) {
            game::CoinManager::AddAmount(10);
            scores[0] += 20;
            game::ScoreManager::SaveData();
            SerializationManager::flush();  // each written before the next, on the writer thread
        }
    };
    fight(1);
    const long long before = testing_support::allocationCountAllThreads();
    fight(20);
    EXPECT_EQ(testing_support::allocationCountAllThreads() - before, 0);
    EXPECT_EQ(SerializationManager::inspect("coins").value, game::SaveValue(std::int32_t{210}));
    EXPECT_EQ(std::get<std::vector<std::int32_t>>(*SerializationManager::inspect("high_scores").value)[0],
              420);
}

// A coin picked up in a level costs the frame no heap call once the first one has been saved.
TEST_F(SaveWriterTest, APickedUpCoinMakesNoHeapCallOnTheGamesThread) {
    SKIP_WITHOUT_THREADS();
    game::CoinManager::AddAmount(10);
    SerializationManager::flush();
    const long long before = testing_support::allocationCount();
    for (int coin = 0; coin < 100; ++coin) game::CoinManager::AddAmount(10);
    EXPECT_EQ(testing_support::allocationCount() - before, 0);
    SerializationManager::flush();
    EXPECT_EQ(SerializationManager::inspect("coins").value, game::SaveValue(std::int32_t{1010}));
}

TEST_F(SaveWriterTest, AFailedWriteIsLoggedOnceItHappens) {
    SKIP_WITHOUT_THREADS();
    ASSERT_TRUE(SerializationManager::Save("coins", std::int32_t{120}));
    SerializationManager::flush();
    fs::remove(file("coins"));
    fs::create_directories(file("coins") + "/x");  // a folder in the file's place: the replace fails
    EXPECT_TRUE(SerializationManager::Save("coins", std::int32_t{7}));  // handed over
    SerializationManager::flush();
    EXPECT_EQ(game.log.countContaining(LogLevel::Error, "Can't save file on path" + file("coins")), 1);
}

TEST_F(SaveWriterTest, GoingBackToImmediateWritesWhatIsPending) {
    for (std::int32_t coins = 1; coins <= 120; ++coins)
        ASSERT_TRUE(SerializationManager::Save("coins", coins));
    SerializationManager::setWriteMode(SerializationManager::WriteMode::Immediate);
    EXPECT_EQ(readBytes(file("coins")), kCoins120);
    EXPECT_EQ(SerializationManager::writeMode(), SerializationManager::WriteMode::Immediate);
}

// The front end flushes the writer at every scene change: a save made in one scene is on disk
// before the next scene reads it, whatever the writer was doing.
TEST_F(SaveWriterTest, EverySceneChangeCanFlushTheWriter) {
    int changes = 0;
    game.engine.setSceneChangeListener([&changes] {
        SerializationManager::flush();
        ++changes;
    });
    game.build([](platform::Scene&) {}, "First");
    for (std::int32_t coins = 1; coins <= 120; ++coins)
        ASSERT_TRUE(SerializationManager::Save("coins", coins));
    game.build([&](platform::Scene&) { EXPECT_EQ(readBytes(file("coins")), kCoins120); }, "Second");
    EXPECT_EQ(changes, 2);
}
