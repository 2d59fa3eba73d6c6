// Input logs, exact replays, recorded runs as checks of the game's rules, and the balance report.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "autoplay/Balance.h"
#include "autoplay/InputLog.h"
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
    const std::string start = "quorvane-input 1\nseed 3\n";
    const std::string head = start + "frame-seconds 0x1.1111111111111p-6\n";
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
        // Frame lengths live play cannot have: each once hung the particles or printed NaN.
        {"a billion-second frame", start + "frame-seconds 1e9\nend 1\n", "a bad frame length \"1e9\""},
        {"an endless frame", start + "frame-seconds inf\nend 1\n", "a bad frame length"},
        {"the largest double", start + "frame-seconds 1e308\nend 1\n", "a bad frame length"},
        {"no number", start + "frame-seconds nan\nend 1\n", "a bad frame length"},
        {"frames of no time", start + "frame-seconds 0\nend 1\n", "more than 0 s and at most 0.1 s"},
        {"a stall", start + "frame-seconds 0.25\nend 1\n", "a bad frame length"},
        {"one long frame", head + "600 dt 1e9\nend 601\n",
         "a frame length of \"1e9\" s (frames last 0 to 0.1 s)"},
        {"one endless frame", head + "0 dt inf\nend 1\n", "a frame length of \"inf\""},
        {"a frame back in time", head + "0 dt -0.01\nend 1\n", "a frame length"},
        {"a pointer nowhere", head + "0 down 1 nan 5\nend 1\n", "a bad event"},
        {"a stick beyond a float", head + "0 stick keys 1e39 0\nend 1\n", "a bad event"},
        {"a screen of no width", head + "0 screen 0 720\nend 1\n", "a screen size outside 1 to 8192"},
        {"a screen too large to draw", head + "0 screen 100000 720\nend 1\n", "a screen size outside"},
        {"a frame number past int", head + "99999999999 press fire\nend 1\n", "an unknown line"},
        {"an event after the last frame", head + "5 press fire\nend 5\n", "after the last frame"},
        {"two seeds", "quorvane-input 1\nseed 1\nseed 2\nend 0\n", "a second seed line"},
        {"words left over", head + "0 press fire now\nend 1\n", "more on the line"},
        {"a zero byte", head + std::string("0 press fire\0\n", 14) + "end 1\n", "a zero byte"},
        {"a bad end state", head + "end-state 12\nend 0\n", "a bad end-state line"},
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

// What is no regular file is never opened for waiting nor read without end; a file larger than
// hours of play is refused before a byte of it is read.
TEST(InputLog, ReadsOnlyRegularFilesOfBoundedSize) {
    SKIP_WITHOUT_SPECIAL_FILES();
    const fs::path folder = freshFolder("quorvane-input-log-kinds");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    fs::create_directories(folder / "folder.log");
    // Sparse: its size is all that is read of it.
    std::ofstream(folder / "huge.log") << "quorvane-input 1\n";
    fs::resize_file(folder / "huge.log", app::kMaxLogBytes + 1);
    writeFile(folder / "target.log", "quorvane-input 1\nseed 9\nend 0\n");
    fs::create_symlink(folder / "target.log", folder / "link.log");
    const struct {
        fs::path file;
        const char* says;
    } cases[] = {
        {folder / "fifo", "a FIFO, not a regular file"},
        {"/dev/zero", "a device, not a regular file"},
        {folder / "folder.log", "a folder, not a regular file"},
        {folder / "huge.log", "more than the 32 MB it may"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(InputLog::read(c.file, error)) << c.file;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    std::string error;
    const auto linked = InputLog::read(folder / "link.log", error);
    ASSERT_TRUE(linked) << "a link to a log is read: " << error;
    EXPECT_EQ(linked->seed, 9u);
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

/// Runs `line` with its standard error joined to its output, stopped after `seconds`: a hang is
/// a failure (status 124), not a stalled suite.
std::string runFor(const std::string& line, int seconds, int* status) {
    int raw = -1;
    std::string output = run("timeout " + std::to_string(seconds) + " " + line + " 2>&1", &raw);
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

/// Width and height of a PNG file, from its header; zeros when it is none.
std::pair<int, int> pngSize(const fs::path& file) {
    const std::string bytes = readFile(file);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
    auto at = [&](std::size_t i) {
        return (static_cast<unsigned char>(bytes[i]) << 24) |
               (static_cast<unsigned char>(bytes[i + 1]) << 16) |
               (static_cast<unsigned char>(bytes[i + 2]) << 8) | static_cast<unsigned char>(bytes[i + 3]);
    };
    return {at(16), at(20)};
}

// A log knows the state its run ended in: a log edited to another seed, or to other input, plays
// a different run, and the replay says so and fails. The same log unedited replays cleanly.
TEST(Replay, ALogEditedToAnotherRunFailsAtItsEnd) {
    SKIP_WITHOUT_PROCESSES();
    const std::string binary = QUORVANE_BINARY;
    const fs::path folder = freshFolder("quorvane-replay-edited");
    const fs::path log = folder / "run.log";
    int status = -1;
    runFor(binary + " --headless --autopilot --scene Level1 --seed 11 --frames 900 --data-dir " +
               (folder / "recorded").string() + " --record " + log.string(),
           120, &status);
    ASSERT_EQ(status, 0);
    const std::string text = readFile(log);
    ASSERT_NE(text.find("\nend-state "), std::string::npos) << "the log carries its end state";
    // A turn of the stick in the second half of the run, when the ship flies.
    const std::size_t stick = text.find(" stick gamepad ", text.size() / 2);
    ASSERT_NE(stick, std::string::npos);
    std::string otherInput = text;
    otherInput.replace(otherInput.find(' ', stick + 15), 0, "0");  // a stick value a little off
    const struct {
        const char* name;
        std::string text;
        bool fails;
    } cases[] = {
        {"as recorded", text, false},
        {"another seed", std::string(text).replace(text.find("seed 11"), 7, "seed 12"), true},
        {"other input", otherInput, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(folder / "replayed.log", c.text);
        fs::remove_all(folder / "replayed");
        fs::create_directories(folder / "replayed");
        const std::string output =
            runFor(binary + " --headless --replay " + (folder / "replayed.log").string() + " --data-dir " +
                       (folder / "replayed").string(),
                   120, &status);
        EXPECT_EQ(status, c.fails ? 1 : 0) << output;
        EXPECT_EQ(output.find("did not end in the state its run ended in") != std::string::npos, c.fails)
            << output;
    }
    fs::remove_all(folder);
}

// A replay draws at the screen size its run had, so that its UI fills the frame as it did.
TEST(Replay, DrawsAtTheRecordedScreenSize) {
    SKIP_WITHOUT_PROCESSES();
    const std::string binary = QUORVANE_BINARY;
    const fs::path folder = freshFolder("quorvane-replay-size");
    int status = -1;
    runFor(binary + " --headless --size 640x360 --scene Menu --frames 30 --data-dir " +
               (folder / "recorded").string() + " --record " + (folder / "run.log").string(),
           60, &status);
    ASSERT_EQ(status, 0);
    const std::string output =
        runFor(binary + " --headless --replay " + (folder / "run.log").string() + " --screenshot " +
                   (folder / "shot.png").string() + " --data-dir " + (folder / "replayed").string(),
               60, &status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(pngSize(folder / "shot.png"), std::make_pair(640, 360));
    fs::remove_all(folder);
}

// Files the run reads or writes that are no regular files, or that cannot be written, are refused
// at the start, with a clear message, before a frame is played.
TEST(Replay, UnreadableAndUnwritableRunFilesAreRefusedAtTheStart) {
    SKIP_WITHOUT_PROCESSES();
    const std::string binary = QUORVANE_BINARY;
    const fs::path folder = freshFolder("quorvane-run-files");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    const std::string data = " --data-dir " + (folder / "data").string();
    const struct {
        std::string options;
        const char* says;
    } cases[] = {
        {"--replay " + (folder / "fifo").string(), "a FIFO, not a regular file"},
        {"--replay /dev/zero", "a device, not a regular file"},
        {"--autopilot --record " + (folder / "fifo").string(), "cannot record into"},
        // The whole road would take minutes before the log could not be written.
        {"--autopilot --record /nonexistent/x.log", "cannot record into \"/nonexistent/x.log\": no folder"},
        {"--autopilot --screenshot /nonexistent/shot.png", "cannot write the screenshot"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        fs::remove_all(folder / "data");
        int status = -1;
        const std::string output = runFor(binary + " --headless " + c.options + data, 20, &status);
        EXPECT_EQ(status, 1) << output;
        EXPECT_NE(output.find(c.says), std::string::npos) << output;
    }
    EXPECT_TRUE(fs::is_fifo(folder / "fifo")) << "left as it was";
    fs::remove_all(folder);
}

// A screenshot on a full disk fails the run and leaves no file behind, empty or cut short. The
// disk is made full by a file-size limit of 8 KB, which the demo scene's picture exceeds.
TEST(Replay, AScreenshotThatCannotBeWrittenFailsTheRunAndLeavesNoFile) {
    SKIP_WITHOUT_PROCESSES();
    const std::string binary = QUORVANE_BINARY;
    const fs::path folder = freshFolder("quorvane-full-disk");
    int status = -1;
    const std::string output =
        runFor("sh -c 'trap \"\" XFSZ; ulimit -f 16; exec " + binary +
                   " --headless --scene Demo --frames 2 --screenshot " + (folder / "shot.png").string() +
                   " --data-dir " + (folder / "data").string() + "'",
               60, &status);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("the screenshot was not written"), std::string::npos) << output;
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename(), "data") << "left behind: " << entry.path();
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

// Levels and ships the game does not have, and more runs than a day holds, are refused before
// any run starts (a program that does not exist stands in for the game: nothing may run it).
TEST(Balance, RefusesLevelsAndShipsTheGameDoesNotHaveAndAbsurdRunCounts) {
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--levels", "6-99"}, "there is no level 6: the game has levels 1 to 5"},
        {{"--levels", "1-99", "--ship", "0-99", "--runs", "100000"}, "there is no level 6"},
        {{"--ship", "99"}, "there is no ship 99: the ships are 0, 1, 2"},
        {{"--ship", "0-99"}, "there is no ship 3"},
        {{"--runs", "100000"}, "1000000 runs asked for; one call makes at most 100000"},
        {{"--levels", "1-5", "--ship", "0-2", "--input", "autopilot", "--runs", "10000"},
         "150000 runs asked for"},
    };
    const fs::path content = fs::path(QUORVANE_SOURCE_DIR) / "content";
    for (const auto& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(app::runBalanceCommand(c.args, "/nonexistent/quorvane", content, out, err), 2) << c.says;
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
    }
    EXPECT_EQ(app::shipIdsIn(content), (std::vector<int>{0, 1, 2}));
}

}  // namespace
