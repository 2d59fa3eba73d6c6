// The writer thread: a save hands its value over and returns; the latest value of each key is
// written, keys in the order they were saved; flush waits for the disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "platform/core/Scene.h"
#include "save/SaveBytes.h"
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

    testing_support::TestGame game;
};

}  // namespace

TEST_F(SaveWriterTest, TheLatestValueOfEachKeyIsWrittenInTheOrderTheKeysWereSaved) {
    SKIP_WITHOUT_THREADS();
    std::mutex seenMutex;
    std::vector<std::pair<bool, bool>> seen;  // after each write: is there a coins file, a scores file
    SerializationManager::setAfterWrite([&] {
        std::lock_guard lock(seenMutex);
        seen.emplace_back(fs::exists(file("coins")), fs::exists(file("high_scores")));
    });
    for (std::int32_t coins = 1; coins <= 500; ++coins) {
        ASSERT_TRUE(SerializationManager::Save("coins", coins));
        if (coins == 1)
            ASSERT_TRUE(SerializationManager::Save("high_scores", std::vector<std::int32_t>(5, 9)));
    }
    // Not yet on disk perhaps, but a load sees what was saved.
    EXPECT_EQ(SerializationManager::Load("coins"), game::SaveValue(std::int32_t{500}));
    SerializationManager::flush();
    EXPECT_EQ(SerializationManager::inspect("coins").value, game::SaveValue(std::int32_t{500}));
    EXPECT_EQ(SerializationManager::inspect("high_scores").value,
              game::SaveValue(std::vector<std::int32_t>(5, 9)));
    std::lock_guard lock(seenMutex);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), std::make_pair(true, false)) << "coins, saved first, is written first";
    EXPECT_LT(seen.size(), 500u) << "values superseded before their write are never written";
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
