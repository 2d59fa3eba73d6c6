// Save files that a hostile tester planted or that the system damaged: huge, sparse, links, pipes,
// stale temporary links, two games at once, files that cannot be read, repeated damage.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "platform/core/AppInfo.h"
#include "save/SaveBytes.h"
#include "save/SerializationManager.h"
#include "support/TestGame.h"
#include "support/WasmSkips.h"

using namespace save_tests;
using game::SerializationManager;
using platform::LogLevel;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kLoadError = "Can't load file on path";
const std::string kSaveError = "Can't save file on path";

class HostileSaveFileTest : public ::testing::Test {
  protected:
    HostileSaveFileTest() { fs::create_directories(saves()); }

    std::string saves() const { return game.dataDir() + "/saves"; }
    std::string file(const std::string& key) const { return saves() + "/quorvane_game_" + key + ".save"; }
    std::string outside() const { return game.dataDir() + "/outside.txt"; }

    testing_support::TestGame game;
};

}  // namespace

// A file of any kind other than a small regular file is damaged, found so without reading it:
// no time, no memory, no waiting on a pipe. A save then keeps it aside and writes a real file.
TEST_F(HostileSaveFileTest, HugeSparseFilesAndPipesAreDamagedWithoutBeingRead) {
    struct Case {
        const char* what;
        void (*plant)(const std::string& path);
    };
    const Case cases[] = {
        {"a 4 GB sparse file",
         [](const std::string& path) {
             const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
             ASSERT_EQ(::ftruncate(fd, 4ll << 30), 0);
             ::close(fd);
         }},
        {"a file one byte larger than any save",
         [](const std::string& path) {
             writeBytes(path, Bytes(SerializationManager::kMaxFileBytes + 1, 0));
         }},
        {"a pipe that no one writes to",
         [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(saves());
        fs::create_directories(saves());
        game.log.clear();
        c.plant(file("coins"));
        const auto start = Clock::now();
        EXPECT_FALSE(SerializationManager::Load("coins").has_value());
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
        EXPECT_EQ(game.log.count(LogLevel::Error, kLoadError + file("coins")), 1);
        ASSERT_TRUE(SerializationManager::Save("coins", std::int32_t{120}));
        EXPECT_EQ(readBytes(file("coins")), kCoins120);
        EXPECT_TRUE(fs::exists(fs::symlink_status(file("coins") + ".corrupt"))) << "the damaged file is kept";
    }
}

// A good file that merely cannot be read is not damaged: it stays as it is, the game runs on the
// default, and no save replaces it in this run. A link is never followed, whatever it points at.
TEST_F(HostileSaveFileTest, AFileThatCannotBeReadIsLeftAloneAndNeverReplaced) {
    writeBytes(outside(), kCoins120);
    fs::create_symlink(outside(), file("coins"));
    fs::create_symlink("/dev/zero", file("high_scores"));
    for (const char* key : {"coins", "high_scores"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(SerializationManager::Load(key).has_value());
        EXPECT_EQ(game.log.countContaining(LogLevel::Error, kLoadError + file(key) + " (open: it is a link"),
                  1);
        EXPECT_FALSE(SerializationManager::Save(key, std::int32_t{20}));
        EXPECT_EQ(game.log.countContaining(LogLevel::Error,
                                           kSaveError + file(key) + " (its file could not be read"),
                  1);
        EXPECT_TRUE(fs::is_symlink(file(key))) << "the file was replaced";
        EXPECT_FALSE(fs::exists(file(key) + ".corrupt"));
    }
    EXPECT_EQ(readBytes(outside()), kCoins120);

    if (::geteuid() != 0) {  // permissions do not stop the super-user
        writeBytes(file("settings"), kSettingsAllOn);
        fs::permissions(file("settings"), fs::perms::none);
        EXPECT_FALSE(SerializationManager::Load("settings").has_value());
        EXPECT_FALSE(SerializationManager::Save("settings", std::vector<bool>{false, false, false}));
        fs::permissions(file("settings"), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(readBytes(file("settings")), kSettingsAllOn);
    }
}

// A stale temporary file left as a link to a file outside the data folder is never written
// through, and the save becomes a file of its own.
TEST_F(HostileSaveFileTest, AStaleTemporaryLinkIsNeverWrittenThrough) {
    writeBytes(outside(), {'k', 'e', 'e', 'p'});
    fs::create_symlink(outside(), file("coins") + ".tmp");
    for (int i = 0; i < 10; ++i)
        fs::create_symlink(
            outside(), file("coins") + "." + std::to_string(::getpid()) + "-" + std::to_string(i) + ".tmp");
    ASSERT_TRUE(SerializationManager::Save("coins", std::int32_t{120}));
    EXPECT_EQ(readBytes(outside()), (Bytes{'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(fs::is_symlink(file("coins")));
    EXPECT_EQ(readBytes(file("coins")), kCoins120);
    EXPECT_FALSE(fs::exists(fs::symlink_status(file("coins") + ".tmp")))
        << "the stale link of the old name is cleared";
}

// Two games saving the same keys in one data folder at once: every save succeeds, every file is whole.
TEST_F(HostileSaveFileTest, TwoGamesOnOneDataFolderNeverFailEachOthersSaves) {
    SKIP_WITHOUT_PROCESSES();
    pid_t children[2];
    for (pid_t& child : children) {
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int failed = 0;
            for (std::int32_t i = 0; i < 300; ++i) failed += !SerializationManager::Save("coins", i);
            _exit(failed > 0 ? 1 : 0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
    }
    const auto coins = SerializationManager::Load("coins");
    ASSERT_TRUE(coins.has_value());
    EXPECT_EQ(std::get<std::int32_t>(*coins), 299);
}

// Each damage is kept: the newest as ".corrupt", the ones before as ".corrupt.1" and ".corrupt.2".
TEST_F(HostileSaveFileTest, SeveralDamagedCopiesAreKeptTheNewestFirst) {
    for (std::uint8_t damage = 1; damage <= 4; ++damage) {
        writeBytes(file("coins"), {damage});
        ASSERT_FALSE(SerializationManager::Load("coins").has_value());
        ASSERT_TRUE(SerializationManager::Save("coins", std::int32_t{120}));
    }
    EXPECT_EQ(readBytes(file("coins") + ".corrupt"), Bytes{4});
    EXPECT_EQ(readBytes(file("coins") + ".corrupt.1"), Bytes{3});
    EXPECT_EQ(readBytes(file("coins") + ".corrupt.2"), Bytes{2});
    EXPECT_FALSE(fs::exists(file("coins") + ".corrupt.3"));
    EXPECT_EQ(readBytes(file("coins")), kCoins120);
}

// A data folder whose "saves" is a link (to another player's saves, or to nothing) is neither read
// nor written: each key runs on its default, says why in the log, and the folder linked to keeps
// its files untouched.
TEST_F(HostileSaveFileTest, ALinkedSavesFolderIsNeitherReadNorWrittenThrough) {
    const std::string theirs = game.dataDir() + "/theirs";
    fs::create_directories(theirs);
    writeBytes(theirs + "/quorvane_game_coins.save", kCoins120);
    for (const char* target : {"theirs", "nowhere"}) {
        SCOPED_TRACE(target);
        const std::string data = game.dataDir() + "/linking-to-" + target;
        fs::create_directories(data);
        fs::create_directory_symlink(game.dataDir() + "/" + target, data + "/saves");
        platform::AppInfo::setPersistentDataPath(data);
        game.log.clear();
        auto path = [&data](const std::string& key) {
            return data + "/saves/quorvane_game_" + key + ".save";
        };

        EXPECT_FALSE(SerializationManager::Load("coins").has_value());
        EXPECT_EQ(game.log.countContaining(LogLevel::Error,
                                           kLoadError + path("coins") + " (the saves folder is a link"),
                  1);
        for (const char* key : {"coins", "high_scores"}) {
            EXPECT_FALSE(SerializationManager::Save(key, std::int32_t{307})) << key;
            EXPECT_EQ(game.log.countContaining(LogLevel::Error, kSaveError + path(key)), 1) << key;
        }
        SerializationManager::setWriteMode(SerializationManager::WriteMode::Background);
        SerializationManager::Save("settings", std::vector<bool>{true, true, true});
        SerializationManager::setWriteMode(SerializationManager::WriteMode::Immediate);
        EXPECT_EQ(game.log.countContaining(LogLevel::Error,
                                           kSaveError + path("settings") + " (the saves folder is a link"),
                  1)
            << "through the writer thread";

        EXPECT_EQ(readBytes(theirs + "/quorvane_game_coins.save"), kCoins120);
        EXPECT_EQ(fs::directory_iterator(theirs)->path().filename(), "quorvane_game_coins.save");
        EXPECT_EQ(std::distance(fs::directory_iterator(theirs), fs::directory_iterator()), 1);
        EXPECT_FALSE(fs::exists(game.dataDir() + "/nowhere"));
        EXPECT_TRUE(fs::is_symlink(data + "/saves"));
        EXPECT_FALSE(SerializationManager::isEmptyDataFolder(data)) << "a replay would write through it";
    }
}

// Tools that copy a data folder's files (a recorded run) read each one as the store does: a
// regular file at most one byte over the store's limit, at once, whatever lies there.
TEST_F(HostileSaveFileTest, CopiesOfSaveFilesAreReadWithTheStoresLimits) {
    SKIP_WITHOUT_SPECIAL_FILES();
    const std::size_t limit = SerializationManager::kMaxFileBytes;
    writeBytes(outside(), kCoins120);
    struct Case {
        const char* what;
        void (*plant)(const std::string& path, const std::string& outside);
        std::size_t bytes;
    };
    const Case cases[] = {
        {"a save", [](const std::string& path, const std::string&) { writeBytes(path, kCoins120); },
         kCoins120.size()},
        {"a 4 GB sparse file",
         [](const std::string& path, const std::string&) {
             const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
             ASSERT_EQ(::ftruncate(fd, 4ll << 30), 0);
             ::close(fd);
         },
         limit + 1},
        {"a pipe",
         [](const std::string& path, const std::string&) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }, 0},
        {"a link to a save",
         [](const std::string& path, const std::string& outside) { fs::create_symlink(outside, path); }, 0},
        {"a link to /dev/zero",
         [](const std::string& path, const std::string&) { fs::create_symlink("/dev/zero", path); }, 0},
        {"nothing", [](const std::string&, const std::string&) {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(file("coins"));
        c.plant(file("coins"), outside());
        const auto start = Clock::now();
        const std::string bytes = SerializationManager::readFileBytes(file("coins"));
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
        EXPECT_EQ(bytes.size(), c.bytes);
    }
}

// The replay's check before it writes the saves it recorded: only the game's own marks and empty
// folders make a data folder empty.
TEST_F(HostileSaveFileTest, ADataFolderIsEmptyOnlyWithoutAnythingAWriteCouldReplaceOrGoThrough) {
    struct Case {
        const char* what;
        void (*plant)(const std::string& data);
        bool empty;
    };
    const Case cases[] = {
        {"an empty saves folder", [](const std::string&) {}, true},
        {"the game's own marks",
         [](const std::string& data) {
             writeBytes(data + "/.quorvane-running", {});
             fs::create_directories(data + "/saves/old");
         },
         true},
        {"a save",
         [](const std::string& data) { writeBytes(data + "/saves/quorvane_game_coins.save", kCoins120); },
         false},
        {"a file in a folder of its own", [](const std::string& data) { writeBytes(data + "/a/b/c", {1}); },
         false},
        {"a linked saves folder",
         [](const std::string& data) {
             fs::remove_all(data + "/saves");
             fs::create_directories(data + "/theirs");
             fs::create_directory_symlink(data + "/theirs", data + "/saves");
         },
         false},
        {"a dangling link",
         [](const std::string& data) { fs::create_symlink(data + "/none", data + "/saves/x"); }, false},
        {"a pipe", [](const std::string& data) { ASSERT_EQ(::mkfifo((data + "/saves/p").c_str(), 0644), 0); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string data = game.dataDir() + "/case";
        fs::remove_all(data);
        fs::create_directories(data + "/saves");
        c.plant(data);
        EXPECT_EQ(SerializationManager::isEmptyDataFolder(data), c.empty);
    }
    EXPECT_TRUE(SerializationManager::isEmptyDataFolder(game.dataDir() + "/not-made-yet"));
}
