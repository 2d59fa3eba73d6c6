/*
 * Drives the save command in process through runSaveCommand, and once through the built
 * executable. The fixture's run adds a data folder, captures both output streams and returns the
 * status: 0 for success, 1 for a failed write, 2 for a refused command. The tests then read the
 * files in that folder directly, so what the command reports is checked against what is on disk.
 * Some also load the result through the game's own store, to show that accepted values are usable
 * there.
 */
#include "save/SaveCommand.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>

#include "platform/core/AppInfo.h"
#include "save/NrbfCodec.h"
#include "save/ProgressRecord.h"
#include "save/PurchaseShipsManager.h"
#include "save/SaveBytes.h"
#include "save/SerializationManager.h"
#include "support/TestGame.h"
#include "support/WasmSkips.h"

using namespace save_tests;
using game::SaveValue;
using game::SerializationManager;

namespace {

class SaveCommandTest : public ::testing::Test {
  protected:
    struct Result {
        int status;
        std::string out;
        std::string err;
    };

    // Appends the folder after the test's own arguments, so even an empty command line arrives
    // with --data-dir. A test of that option itself has to call runSaveCommand directly.
    Result run(std::vector<std::string> args) {
        args.push_back("--data-dir");
        args.push_back(dir);
        std::ostringstream out, err;
        const int status = game::runSaveCommand(args, out, err);
        return {status, out.str(), err.str()};
    }
    // Spells the path out instead of asking SerializationManager, so a change to the folder or the
    // file naming fails here.
    std::string file(const std::string& key) const { return dir + "/saves/quorvane_game_" + key + ".save"; }
    std::optional<SaveValue> stored(const std::string& key) const {
        auto bytes = readBytes(file(key));
        return bytes ? game::decodeNrbf(*bytes) : std::nullopt;
    }

    // Must stay declared before dir, whose initialiser calls it; members are initialised in
    // declaration order. The name doesn't clash with the namespace, because a name in front of ::
    // is looked up among namespaces and types only.
    testing_support::TestGame game;
    const std::string dir = game.dataDir() + "/other";  // --data-dir wins over the current folder
};

}  // namespace

TEST_F(SaveCommandTest, SetWritesOneKeyThroughTheStore) {
    struct Case {
        const char* key;
        const char* value;
        SaveValue expected;
    };
    // Shows the accepted ranges: coins may be negative, a score may reach the largest 32-bit
    // integer, and a ship list may have a single entry, whereas two level flags are refused
    // further down.
    const Case cases[] = {
        {"coins", "500", std::int32_t{500}},
        {"coins", "-20", std::int32_t{-20}},
        {"levels_unlocked", "true,true,false,false,false",
         std::vector<bool>{true, true, false, false, false}},
        {"high_scores", "0,120,0,0,2147483647", std::vector<std::int32_t>{0, 120, 0, 0, 2147483647}},
        {"purchased_ships", "true", std::vector<bool>{true}},
        {"equipped_ship_id", "2", std::int32_t{2}},
        {"start_animation", "false", false},
        {"settings", "true,false,true", std::vector<bool>{true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const Result result = run({"set", c.key, c.value});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(stored(c.key), c.expected);
        EXPECT_NE(result.out.find(file(c.key)), std::string::npos) << result.out;
    }
    EXPECT_EQ(readBytes(file("settings")), game::encodeNrbf(std::vector<bool>{true, false, true}));
}

TEST_F(SaveCommandTest, BadCommandsAreRefusedAndWriteNothing) {
    // Besides unknown keys and wrong argument counts, these cover rules that differ by key: a
    // negative number is fine for coins but not for a ship id or a score, and a flag takes the
    // words true and false, not 1. A trailing comma is refused, not ignored.
    const std::vector<std::vector<std::string>> cases = {
        {"set", "gold", "5"},
        {"set", "../coins", "5"},
        {"set", "coins", "5x"},
        {"set", "coins", ""},
        {"set", "coins", "true"},
        {"set", "coins", "99999999999"},
        {"set", "equipped_ship_id", "-1"},
        {"set", "start_animation", "1"},
        {"set", "levels_unlocked", "true,true"},
        {"set", "levels_unlocked", "true,yes,false,false,false"},
        {"set", "high_scores", "1,2,3,4,-5"},
        {"set", "settings", "true,true,true,"},
        {"set", "purchased_ships", ""},
        {"set", "coins"},
        {"set", "coins", "5", "6"},
        {"set", "coins", "5", "--verbose"},
        {"show", "extra"},
        {"delete", "coins"},
        {},
    };
    for (const auto& args : cases) {
        std::string line;
        for (const auto& a : args) line += a + " ";
        SCOPED_TRACE(line);
        const Result result = run(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_FALSE(result.err.empty());
        // The folder itself must be missing, so a command has to be checked completely before the
        // store touches the disk.
        EXPECT_FALSE(exists(dir + "/saves"));
    }
    std::ostringstream out, err;
    // Goes around run, which would append a second --data-dir with a folder; here the option is
    // the last argument and has no value.
    const std::vector<std::string> noFolder = {"show", "--data-dir"};
    EXPECT_EQ(game::runSaveCommand(noFolder, out, err), 2);
}

TEST_F(SaveCommandTest, ShowListsEveryKeyWithItsFileAndValueAndChangesNothing) {
    // One row for each outcome: two readable files, one that ends after its header, one holding a
    // single flag where integers belong, and three keys without a file. The status is still 0, as
    // damage is reported in the row and is not a failure of the command.
    writeBytes(file("coins"), kCoins120);
    writeBytes(file("levels_unlocked"), kHeader);
    writeBytes(file("high_scores"), game::encodeNrbf(true));
    writeBytes(file("settings"), kSettingsAllOn);
    const Result result = run({"show"});
    EXPECT_EQ(result.status, 0);
    const std::string& out = result.out;
    // Returns the row from the key up to the line break, or an empty string if the key isn't
    // listed. The tab in the search keeps a key from matching a longer one that begins with it.
    auto lineOf = [&out](const std::string& key) {
        const auto at = out.find(key + "\t");
        return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
    };
    EXPECT_EQ(lineOf("coins"), "coins\t" + file("coins") + "\t120");
    EXPECT_EQ(lineOf("settings"), "settings\t" + file("settings") + "\ttrue,true,true");
    EXPECT_EQ(lineOf("purchased_ships"), "purchased_ships\t" + file("purchased_ships") + "\tno file");
    EXPECT_NE(lineOf("levels_unlocked").find("cannot be decoded (the file ends early)"), std::string::npos);
    EXPECT_NE(lineOf("high_scores").find("wrong shape"), std::string::npos);
    for (const char* key : {"equipped_ship_id", "start_animation"}) EXPECT_FALSE(lineOf(key).empty()) << key;

    // When the game loads such a file it sets it aside and writes a default; show must leave the
    // damaged bytes in place and create no files.
    EXPECT_EQ(readBytes(file("levels_unlocked")), kHeader);
    EXPECT_FALSE(exists(file("levels_unlocked") + ".corrupt"));
    EXPECT_FALSE(exists(file("equipped_ship_id")));
}

// Whatever `save set` accepts, the game loads: the longest list of each key fits one save file and
// reads back as written, without a word of damage; one entry more is refused and writes nothing.
TEST_F(SaveCommandTest, TheLongestListSetAcceptsLoadsBackAndOneMoreIsRefused) {
    // Joins copies of one item with commas: three times "7" gives "7,7,7".
    auto list = [](std::size_t count, const char* item) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) text += (i ? "," : "") + std::string(item);
        return text;
    };
    int arrays = 0;
    for (const game::SaveKeyRule& rule : game::saveKeyRules()) {
        const bool flags = rule.shape == game::kShapeIndex<std::vector<bool>>;
        // Keys that hold a single value have no list length to test. The count of arrays checked
        // after the loop keeps this skip from hiding a key.
        if (!flags && rule.shape != game::kShapeIndex<std::vector<std::int32_t>>) continue;
        ++arrays;
        const std::string key(rule.key);
        SCOPED_TRACE(key);
        const char* item = flags ? "true" : "7";
        const SaveValue longest = flags ? SaveValue(std::vector<bool>(rule.mostEntries, true))
                                        : SaveValue(std::vector<std::int32_t>(rule.mostEntries, 7));
        ASSERT_EQ(run({"set", key, list(rule.mostEntries, item)}).status, 0);
        // Clears what the command itself may have logged, so the check below sees only messages
        // from Load. Load takes no folder and relies on the store still using the one given to
        // run.
        game.log.clear();
        EXPECT_EQ(SerializationManager::Load(key), longest);
        EXPECT_TRUE(game.log.lines().empty()) << "the game called it damaged";

        const Result tooLong = run({"set", key, list(rule.mostEntries + 1, item)});
        EXPECT_EQ(tooLong.status, 2);
        EXPECT_NE(tooLong.err.find("entries"), std::string::npos) << tooLong.err;
        // The refused list must leave the longest accepted one on disk, which the ship check after
        // the loop also builds on.
        EXPECT_EQ(stored(key), longest) << "the refused value was written";
    }
    EXPECT_EQ(arrays, 6) << "levels_unlocked, high_scores, purchased_ships, settings, controls, key_bindings";

    // 5,000 ships, as a hostile tester set them: refused, and the ships set before still load.
    const Result ships = run({"set", "purchased_ships", list(5000, "false")});
    EXPECT_EQ(ships.status, 2);
    EXPECT_NE(ships.err.find("needs 1 to"), std::string::npos) << ships.err;
    ASSERT_EQ(run({"set", "equipped_ship_id", "2"}).status, 0);
    // Three ships make the equipped id 2 valid, and saved flags beyond the third are kept, so the
    // record must equal the whole stored list.
    game::PurchaseShipsManager::InitialiseShips(3);
    EXPECT_EQ(game::PurchaseShipsManager::purchasedShips(),
              std::get<std::vector<bool>>(*stored("purchased_ships")));
    EXPECT_EQ(game::PurchaseShipsManager::equippedShipId(), 2);
}

TEST_F(SaveCommandTest, SetOverADamagedFileKeepsItAside) {
    writeBytes(file("coins"), kHeader);
    const Result result = run({"set", "coins", "7"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(stored("coins"), SaveValue(std::int32_t{7}));
    EXPECT_EQ(readBytes(file("coins") + ".corrupt"), kHeader);
}

TEST_F(SaveCommandTest, SetReportsAFailedWrite) {
    // The folder can't be created where a file already has its name, so a valid command fails only
    // at the write. That gives status 1 instead of 2, and the message names the file concerned.
    writeBytes(dir + "/saves", {0x00});  // a file where the folder should be
    const Result result = run({"set", "coins", "7"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(file("coins")), std::string::npos);
}

TEST_F(SaveCommandTest, AnIntegerTooLargeIsSaidToBeOutOfRange) {
    // Too large and not a number are separate messages: this text is all digits but exceeds
    // 2147483647, whereas 12x below has a stray letter.
    const Result result = run({"set", "coins", "99999999999"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("\"99999999999\" is out of range (-2147483648 to 2147483647)"),
              std::string::npos)
        << result.err;
    EXPECT_NE(run({"set", "coins", "12x"}).err.find("\"12x\" is not an integer"), std::string::npos);
    const Result help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: quorvane save show"), std::string::npos);
}

TEST_F(SaveCommandTest, TheExecutableDispatchesSaveCommands) {
    SKIP_WITHOUT_PROCESSES();
    // The quotes keep a folder with spaces in one argument, and 2>&1 sends the error stream into
    // the same pipe.
    const std::string command =
        std::string(QUORVANE_BINARY) + " save set coins 120 --data-dir '" + dir + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[512];
    // Reads until the program closes its output; closing the pipe earlier could end the program by
    // a signal before it has finished.
    while (fgets(buffer, sizeof buffer, pipe)) {
    }
    // pclose returns a wait status, not the exit code, and WEXITSTATUS means something only once
    // WIFEXITED holds.
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readBytes(file("coins")), kCoins120);
}
