// Input logs, exact replays, recorded runs as checks of the game's rules, and the balance report.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "app/Balance.h"
#include "app/InputLog.h"
#include "support/WasmSkips.h"

namespace {

namespace fs = std::filesystem;
using app::InputEvent;
using app::InputLog;
using platform::InputAction;
using platform::Vec2;

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

/// Runs a command line and returns what it printed on standard output.
std::string run(const std::string& command, int* exitCode = nullptr) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = pclose(pipe);
    if (exitCode) *exitCode = status;
    return output;
}

/// A new empty folder of this test process's own: test runs side by side never share one.
fs::path freshFolder(const std::string& name) {
    const fs::path folder = fs::path(testing::TempDir()) / (name + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Every kind of event comes back exactly, bits of its numbers included, and in its order.
TEST(InputLog, WritesAndReadsEveryEventExactly) {
    const fs::path folder = freshFolder("quorvane-input-log");
    InputLog log;
    log.seed = 4294967295u;
    log.scene = "Level3";
    log.frameSeconds = 1.0 / 60.0;
    log.startFiles = {{"saves/quorvane_game_coins.save", std::string("\0\x01\xff z", 5)}, {"empty", ""}};
    platform::Input input;
    input.setScreenSize(2340, 1080);
    input.setJoystickSource(platform::JoystickSource::Gamepad, Vec2(0.1f, -1.0f / 3.0f));
    input.pointerDown(9, Vec2(1800.25f, 700.125f));
    input.actionDown(InputAction::Fire);
    app::InputRecorder recorder(log);
    recorder.capture(0, 1.0 / 60.0, input);
    input.clearEvents();
    input.pointerMove(9, Vec2(1.0f / 7.0f, 3.0f));
    input.pointerUp(9, Vec2(0.0f, 0.0f));
    input.actionUp(InputAction::Fire);
    input.actionDown(InputAction::PageRight);
    input.setJoystickSource(platform::JoystickSource::Keys, Vec2(-1.0f, 0.0f));
    recorder.capture(5, 0.1, input);
    input.clearEvents();
    recorder.capture(6, 1.0 / 60.0, input);  // nothing new: no events
    ASSERT_EQ(log.frames, 7);

    std::string error;
    ASSERT_TRUE(log.write(folder / "run.log", error)) << error;
    const auto back = InputLog::read(folder / "run.log", error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->seed, log.seed);
    EXPECT_EQ(back->scene, log.scene);
    EXPECT_EQ(back->frameSeconds, log.frameSeconds);
    EXPECT_EQ(back->frames, 7);
    ASSERT_EQ(back->startFiles.size(), 2u);
    EXPECT_EQ(back->startFiles[0].bytes, log.startFiles[0].bytes);
    EXPECT_EQ(back->startFiles[1].bytes, "");
    ASSERT_EQ(back->events.size(), log.events.size());
    for (std::size_t i = 0; i < log.events.size(); ++i) {
        const InputEvent &a = log.events[i], &b = back->events[i];
        EXPECT_EQ(a.frame, b.frame) << i;
        EXPECT_EQ(a.kind, b.kind) << i;
        EXPECT_EQ(a.value, b.value) << i;
        EXPECT_EQ(a.seconds, b.seconds) << i;
        EXPECT_EQ(a.action, b.action) << i;
        EXPECT_EQ(a.down, b.down) << i;
        EXPECT_EQ(a.id, b.id) << i;
    }

    // Played back into a fresh input, each frame gets what the recorded one had.
    platform::Input replayed;
    app::InputReplayer replayer(*back);
    EXPECT_EQ(replayer.feed(0, replayed), 1.0 / 60.0);
    EXPECT_EQ(replayed.screenWidth(), 2340);
    ASSERT_EQ(replayed.pointerEvents().size(), 1u);
    EXPECT_EQ(replayed.pointerEvents()[0].position, Vec2(1800.25f, 700.125f));
    EXPECT_TRUE(replayed.isActionHeld(InputAction::Fire));
    replayed.clearEvents();
    for (int frame = 1; frame < 5; ++frame) EXPECT_EQ(replayer.feed(frame, replayed), 1.0 / 60.0);
    EXPECT_TRUE(replayed.pointerEvents().empty());
    EXPECT_EQ(replayer.feed(5, replayed), 0.1);
    EXPECT_EQ(replayed.pointerEvents().size(), 2u);
    EXPECT_FALSE(replayed.isActionHeld(InputAction::Fire));
    EXPECT_TRUE(replayed.isActionHeld(InputAction::PageRight));
    EXPECT_EQ(replayed.joystickSource(platform::JoystickSource::Keys), Vec2(-1.0f, 0.0f));
    EXPECT_EQ(replayed.joystickSource(platform::JoystickSource::Gamepad), Vec2(0.1f, -1.0f / 3.0f));
    EXPECT_FALSE(replayer.finished(6));
    EXPECT_TRUE(replayer.finished(7));
    fs::remove_all(folder);
}

TEST(InputLog, RefusesWhatIsNotACompleteLog) {
    const fs::path folder = freshFolder("quorvane-input-log-bad");
    const std::string head = "quorvane-input 1\nseed 3\nframe-seconds 0x1.1111111111111p-6\n";
    const struct {
        const char* name;
        std::string text;
        const char* says;
    } cases[] = {
        {"empty", "", "empty"},
        {"other file", "hello\n", "not an input log"},
        {"newer version", "quorvane-input 2\nend 0\n", "version 2"},
        {"cut short", head + "0 press fire\n", "no end line"},
        {"unknown event", head + "0 jump\nend 1\n", "bad event"},
        {"unknown action", head + "0 press warp\nend 1\n", "bad event"},
        {"frames backwards", head + "5 press fire\n2 release fire\nend 6\n", "out of order"},
        {"save outside the folder", head + "save ../../etc/x 00\nend 0\n", "bad save line"},
        {"save at an absolute path", head + "save /tmp/x 00\nend 0\n", "bad save line"},
        {"bad hex", head + "save coins 0g\nend 0\n", "bad save line"},
        {"seed too large", "quorvane-input 1\nseed 4294967296\nend 0\n", "bad seed"},
        {"text after the end", head + "end 1\n0 press fire\n", "after the end"},
    };
    for (const auto& c : cases) {
        writeFile(folder / "bad.log", c.text);
        std::string error;
        EXPECT_FALSE(InputLog::read(folder / "bad.log", error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    }
    std::string error;
    EXPECT_FALSE(InputLog::read(folder / "missing.log", error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
    fs::remove_all(folder);
}

// The executable records the autopilot playing Level1 and plays the log back: the same result,
// the same save files and the same last frame, byte for byte.
TEST(Replay, ReproducesARecordedAutopilotRunExactly) {
    SKIP_WITHOUT_PROCESSES();
    const std::string binary = QUORVANE_BINARY;
    const fs::path folder = freshFolder("quorvane-replay");
    const fs::path recorded = folder / "recorded", replayed = folder / "replayed";
    const std::string log = (folder / "run.log").string();
    const std::string quiet = " 2>/dev/null";
    int status = -1;
    const std::string first =
        run(binary + " --headless --autopilot --report --scene Level1 --seed 11 --frames 2400" +
                " --data-dir " + recorded.string() + " --record " + log + " --screenshot " +
                (folder / "recorded.png").string() + quiet,
            &status);
    ASSERT_EQ(status, 0);
    ASSERT_NE(first.find("\"scene\":\"Level1\""), std::string::npos) << first;
    fs::create_directories(replayed);
    const std::string second =
        run(binary + " --headless --report --replay " + log + " --data-dir " + replayed.string() +
                " --screenshot " + (folder / "replayed.png").string() + quiet,
            &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(readFile(folder / "recorded.png"), readFile(folder / "replayed.png"));
    const auto a = app::readSaveFiles(recorded), b = app::readSaveFiles(replayed);
    ASSERT_FALSE(a.empty()) << "the run saved nothing (coins, a high score)";
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].name, b[i].name);
        EXPECT_EQ(a[i].bytes, b[i].bytes) << a[i].name;
    }
    // A replay never writes into a folder that holds progress already.
    EXPECT_NE(
        run(binary + " --headless --replay " + log + " --data-dir " + recorded.string() + " 2>&1", &status)
            .find("must be empty"),
        std::string::npos);
    EXPECT_NE(status, 0);
    fs::remove_all(folder);
}

// Recorded runs kept with the tests: each must still end exactly as it did when it was recorded.
// A change to a game rule or to the shipped content that changes what happens fails here; after
// a deliberate change, record them again with scripts/record-replays.
TEST(Replay, RecordedRunsStillEndTheSameWay) {
    SKIP_WITHOUT_PROCESSES();
    const std::string binary = QUORVANE_BINARY;
    const fs::path replays = fs::path(QUORVANE_SOURCE_DIR) / "tests/app/replays";
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(replays)) {
        if (entry.path().extension() != ".log") continue;
        const fs::path expected = fs::path(entry.path()).replace_extension(".result");
        const fs::path folder = freshFolder("quorvane-kept-replay");
        int status = -1;
        const std::string result = run(binary + " --headless --report --replay " + entry.path().string() +
                                           " --data-dir " + folder.string() + " 2>/dev/null",
                                       &status);
        EXPECT_EQ(status, 0) << entry.path();
        EXPECT_EQ(result, readFile(expected)) << entry.path().filename() << " no longer ends as recorded";
        fs::remove_all(folder);
        ++checked;
    }
    EXPECT_GT(checked, 0) << "no recorded runs in " << replays;
}

TEST(Balance, ReadsReportLinesAndTabulatesThem) {
    const auto won = app::parseReportLine(
        R"({"scene":"Level2","seed":4,"ship":1,"result":"won","seconds":81.5,"score":340,"coins":120,"hp":60,)"
        R"("wave":4,"waves":4,"cause":"","released":true})");
    ASSERT_TRUE(won);
    EXPECT_EQ(won->level, 2);
    EXPECT_EQ(won->ship, 1);
    EXPECT_EQ(won->result, "won");
    EXPECT_DOUBLE_EQ(won->seconds, 81.5);
    EXPECT_EQ(won->earlyDamage, 0) << "a line from before the early damage was counted";
    const auto hurt = app::parseReportLine(
        R"({"scene":"Level1","seed":5,"ship":0,"result":"lost","seconds":14.0,"score":0,"coins":0,"hp":0,)"
        R"("wave":1,"waves":5,"cause":"shot","released":true,"damage20":100})");
    ASSERT_TRUE(hurt);
    EXPECT_EQ(hurt->earlyDamage, 100);
    EXPECT_FALSE(app::parseReportLine("quorvane: could not load"));
    EXPECT_FALSE(app::parseReportLine(R"({"scene":"Level2"})"));

    auto runOf = [](bool autopilot, const char* result, double seconds, int score, const char* cause,
                    bool human = false, int earlyDamage = 0) {
        app::BalanceRun r;
        r.level = 1;
        r.autopilot = autopilot;
        r.human = human;
        r.earlyDamage = earlyDamage;
        r.result = result;
        r.seconds = seconds;
        r.score = score;
        r.cause = cause;
        r.hp = 50;
        return r;
    };
    const std::string table = app::balanceTables({
        runOf(true, "won", 70.0, 300, ""),
        runOf(true, "won", 90.0, 360, ""),
        runOf(true, "won", 200.0, 400, ""),
        runOf(true, "lost", 40.0, 100, "shot"),
        runOf(false, "lost", 6.5, 0, "explosive"),
        runOf(false, "unfinished", 600.0, 0, ""),
        runOf(true, "won", 100.0, 300, "", true, 5),
        runOf(true, "lost", 12.5, 0, "shot", true, 100),
        runOf(true, "won", 120.0, 300, "", true, 15),
    });
    EXPECT_NE(table.find("### Level1, ship 0"), std::string::npos) << table;
    // 3 of 4 won, median win 90 s, worst 200 s, median score of all four runs 330.
    EXPECT_NE(table.find("| autopilot | 4 | 3 | 90.0 | 200.0 | 330 |"), std::string::npos) << table;
    EXPECT_NE(table.find("| 40.0 | 1 / 0 / 0 | 0 |"), std::string::npos) << table;
    EXPECT_NE(table.find("| none | 2 | 0 | - | - | 0 |"), std::string::npos) << table;
    EXPECT_NE(table.find("| 6.5 | 0 / 1 / 0 | 1 |"), std::string::npos) << table;
    // The human pilot's runs in a row of their own: the median damage of its first 20 s and the
    // runs lost within 15 s.
    EXPECT_NE(table.find("| human pilot | 3 | 2 | 110.0 | 120.0 | 300 |"), std::string::npos) << table;
    EXPECT_NE(table.find("| 12.5 | 1 / 0 / 0 | 0 | 15 | 1 |"), std::string::npos) << table;
}

}  // namespace
