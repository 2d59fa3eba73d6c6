/*
 * Runs the save store against real files under the test game's data folder and compares exact
 * bytes, loaded values and log lines. Tests plant bytes directly on disk, call Save or Load, then
 * read the file back, so the encoding and the file handling are checked together. The store is
 * called through static functions, so its write mode and the values it could not write belong to
 * the process and not to a fixture. Reading a file straight after Save relies on the Immediate
 * mode; with the background writer a flush has to come first.
 */
#include "save/SerializationManager.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "save/SaveBytes.h"
#include "support/TestGame.h"
#include "support/WasmSkips.h"

using namespace save_tests;
using game::SaveValue;
using game::SerializationManager;
using platform::LogLevel;
namespace fs = std::filesystem;

namespace {

// The path follows this text with no space between them, so the expected log line is the plain
// concatenation kLoadError + file(key).
const std::string kLoadError = "Can't load file on path";

class SerializationManagerTest : public ::testing::Test {
  protected:
    testing_support::TestGame game;
    std::string saves() const { return game.dataDir() + "/saves"; }
    // Spelled out here without calling pathFor, so a changed prefix or extension makes the byte
    // checks fail instead of moving along with the change.
    std::string file(const std::string& key) const { return saves() + "/quorvane_game_" + key + ".save"; }
};

}  // namespace

TEST_F(SerializationManagerTest, NamesFilesAfterThePrefixAndKey) {
    EXPECT_EQ(SerializationManager::folder(), game.dataDir() + "/saves");
    EXPECT_EQ(SerializationManager::pathFor("coins"), game.dataDir() + "/saves/quorvane_game_coins.save");
}

TEST_F(SerializationManagerTest, LoadOnAFirstLaunchFindsNothingAndCreatesNothing) {
    for (const char* key : {"coins", "levels_unlocked", "high_scores", "purchased_ships", "equipped_ship_id",
                            "start_animation", "settings"})
        EXPECT_FALSE(SerializationManager::Load(key).has_value()) << key;
    // A missing file is the normal first-launch state: the load must not create the folder as a
    // side effect, and it must not log an error either.
    EXPECT_FALSE(exists(saves()));
    EXPECT_TRUE(game.log.lines().empty());
}

TEST_F(SerializationManagerTest, FirstSaveCreatesTheFolderAndWritesTheEncodedValue) {
    EXPECT_TRUE(SerializationManager::Save("coins", std::int32_t{120}));
    EXPECT_EQ(readBytes(file("coins")), kCoins120);
    EXPECT_EQ(SerializationManager::Load("coins"), SaveValue(std::int32_t{120}));
    // Only the file itself is left in the folder: no temporary or kept copies.
    EXPECT_EQ(std::distance(fs::directory_iterator(saves()), fs::directory_iterator()), 1);
}

TEST_F(SerializationManagerTest, SaveReplacesTheWholeOldFile) {
    // The first value is the longer one, 40 flags against 3. Writing over the old file without
    // cutting it to the new length would leave flags of the first save at the end, and the byte
    // comparison below would fail.
    ASSERT_TRUE(SerializationManager::Save("settings", std::vector<bool>(40, false)));
    ASSERT_TRUE(SerializationManager::Save("settings", std::vector<bool>{true, true, true}));
    EXPECT_EQ(readBytes(file("settings")), kSettingsAllOn);
}

TEST_F(SerializationManagerTest, UndecodableFileIsLoggedWithItsPathAndReadsAsNone) {
    writeBytes(file("coins"), kHeader);  // cut off after its header
    EXPECT_FALSE(SerializationManager::Load("coins").has_value());
    EXPECT_EQ(game.log.count(LogLevel::Error, kLoadError + file("coins")), 1);
    // Together with the count above this shows that one failed load gives one line in total, not
    // an extra message from the decoder.
    EXPECT_EQ(game.log.lines().size(), 1u);
    EXPECT_EQ(readBytes(file("coins")), kHeader);  // loading changes nothing
}

TEST_F(SerializationManagerTest, FileThatCannotBeOpenedIsLoggedLikeAnUndecodableOne) {
    // This also creates the saves folder on the way. The path then exists but cannot be read as a
    // file, which differs from a missing file: that one is not logged.
    fs::create_directories(file("coins"));  // a folder where the file should be
    EXPECT_FALSE(SerializationManager::Load("coins").has_value());
    EXPECT_EQ(game.log.count(LogLevel::Error, kLoadError + file("coins")), 1);
}

TEST_F(SerializationManagerTest, SaveOverADamagedFileKeepsItAsACorruptCopy) {
    const Bytes damaged = concat({kHeader, {0x0F, 0x01}});
    writeBytes(file("high_scores"), damaged);
    // The load comes first, as it does in a running game, and must report no value before the save
    // replaces the file.
    ASSERT_FALSE(SerializationManager::Load("high_scores").has_value());
    ASSERT_TRUE(SerializationManager::Save("high_scores", std::vector<std::int32_t>(5, 0)));
    EXPECT_EQ(readBytes(file("high_scores")), kFirstHighScores);
    EXPECT_EQ(readBytes(file("high_scores") + ".corrupt"), damaged);

    // The copy is made once: a later save of the now sound file keeps the copy as it is.
    ASSERT_TRUE(SerializationManager::Save("high_scores", std::vector<std::int32_t>(5, 7)));
    // A second copy at this point would hold the five zeros of the first save, and the damaged
    // bytes, the only ones worth recovering, would be lost.
    EXPECT_EQ(readBytes(file("high_scores") + ".corrupt"), damaged);
}

TEST_F(SerializationManagerTest, SaveOverASoundFileKeepsNoCopy) {
    writeBytes(file("coins"), kCoins120);
    ASSERT_TRUE(SerializationManager::Load("coins").has_value());
    ASSERT_TRUE(SerializationManager::Save("coins", std::int32_t{1}));
    EXPECT_FALSE(exists(file("coins") + ".corrupt"));
}

// Each case blocks one step of the replace; the save must say so, name the path, and leave the
// previous file whole.
TEST_F(SerializationManagerTest, FailedSaveReturnsFalseLogsThePathAndKeepsTheOldFile) {
    struct Case {
        const char* name;
        // A plain function pointer takes only lambdas without captures, so both paths are handed
        // in as arguments and each case blocks the one it needs.
        void (*block)(const std::string& saves, const std::string& file);
        bool oldFileExists;
    };
    // In the first case a file sits where the folder belongs, so the folder cannot be created. In
    // the second a directory with a child sits at the file's own path, so a file can neither be
    // opened for writing there nor be renamed onto it.
    const Case cases[] = {
        {"the folder is a file",
         [](const std::string& saves, const std::string&) {
             fs::remove_all(saves);
             writeBytes(saves, {0x01});
         },
         false},
        {"the file is a non-empty folder",
         [](const std::string&, const std::string& file) { fs::create_directories(file + "/x"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case leaves its obstacle behind, for example a file at the folder's path, and one
        // error line. Both are cleared so that the next case starts from nothing and its count of
        // 1 is its own.
        fs::remove_all(saves());
        game.log.clear();
        if (c.oldFileExists) writeBytes(file("coins"), kCoins120);
        c.block(saves(), file("coins"));

        EXPECT_FALSE(SerializationManager::Save("coins", std::int32_t{5}));
        EXPECT_EQ(game.log.countContaining(LogLevel::Error, "Can't save file on path" + file("coins")), 1);
        if (c.oldFileExists) {
            EXPECT_EQ(readBytes(file("coins")), kCoins120);
        }
    }
}

// A full disk, made by a file-size limit in a child process: the write fails part way.
TEST_F(SerializationManagerTest, SaveOnAFullDiskFailsAndKeepsTheOldFile) {
    SKIP_WITHOUT_PROCESSES();
    ASSERT_TRUE(SerializationManager::Save("purchased_ships", std::vector<bool>{true, false}));
    // Copied before the fork, so the parent compares against what was on disk before the child
    // tried to write.
    const Bytes before = *readBytes(file("purchased_ships"));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Writing past the limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored the write call returns an error instead, so Save can report it and the
        // child reaches its own exit.
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit are both 20 bytes, too few for 100 encoded flags. The limit is set
        // in the child only, so the parent can go on writing files of normal size.
        rlimit limit{20, 20};
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool saved = SerializationManager::Save("purchased_ships", std::vector<bool>(100, true));
        // _exit skips destructors and exit handlers, so the child neither tears down its copy of
        // the fixture nor prints buffered test output twice. The code is 0 when Save returned
        // false, the wanted result.
        _exit(saved ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reported success on a full disk";
    EXPECT_EQ(readBytes(file("purchased_ships")), before);
    for (const auto& entry : fs::directory_iterator(saves()))
        EXPECT_NE(entry.path().extension(), ".tmp") << "left behind: " << entry.path();
}

// A save that cannot reach its file is what the game runs on for the rest of the run, and the
// store says progress is not being kept until a write of that key succeeds again.
TEST_F(SerializationManagerTest, AFailedSaveIsWhatLoadReturnsUntilAWriteSucceeds) {
    // Both modes must give the same answers. The second pass can expect cannotSave to be false at
    // its start because the first one ends with a successful write of the key that had failed.
    for (const auto mode :
         {SerializationManager::WriteMode::Immediate, SerializationManager::WriteMode::Background}) {
        SCOPED_TRACE(mode == SerializationManager::WriteMode::Immediate ? "at once" : "writer thread");
        fs::remove_all(saves());
        writeBytes(saves(), {0x01});  // a file where the folder should be
        SerializationManager::setWriteMode(mode);
        EXPECT_FALSE(SerializationManager::cannotSave());
        SerializationManager::Save("start_animation", true);
        // In Background mode the outcome of a write is known only after the flush, so each Save in
        // this test is followed by one before anything is checked.
        SerializationManager::flush();
        EXPECT_TRUE(SerializationManager::cannotSave());
        EXPECT_EQ(SerializationManager::Load("start_animation"), SaveValue(true));
        // Load answers with the value that failed to reach the disk, while inspect finds none. The
        // pair tells the value held in memory from the one in the file.
        EXPECT_FALSE(SerializationManager::inspect("start_animation").value);

        fs::remove(saves());
        // With the obstacle gone this save can create the folder and succeed, but failure is
        // tracked by key: a good write of coins does not clear the one still owed for
        // start_animation.
        SerializationManager::Save("coins", std::int32_t{5});
        SerializationManager::flush();
        EXPECT_TRUE(SerializationManager::cannotSave()) << "start_animation is still not on disk";
        SerializationManager::Save("start_animation", true);
        SerializationManager::flush();
        EXPECT_FALSE(SerializationManager::cannotSave());
        EXPECT_EQ(SerializationManager::inspect("start_animation").value, SaveValue(true));
        // The mode is not part of the fixture, so without this line Background would stay set
        // after the loop's last pass.
        SerializationManager::setWriteMode(SerializationManager::WriteMode::Immediate);
    }
}
