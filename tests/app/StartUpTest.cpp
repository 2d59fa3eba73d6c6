// What the executable says at start when something around it is wrong: no display, a data folder
// that cannot be written, an empty XDG_DATA_HOME, a second game on one data folder, bad content.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/WasmSkips.h"

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int status = -1;
    std::string output;  // stdout and stderr together

    int count(const std::string& text) const {
        int n = 0;
        for (auto at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++n;
        return n;
    }
};

/// Runs `line` in a shell in folder `cwd`, with a time limit so that a hang fails instead of
/// stalling the suite.
RunResult run(const std::string& line, const std::string& cwd = ".") {
    RunResult result;
    FILE* pipe = popen(("cd '" + cwd + "' && timeout 60 " + line + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) result.output += buffer;
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

class StartUpTest : public ::testing::Test {
  protected:
    StartUpTest() {
        char pattern[] = "/tmp/quorvane-start-XXXXXX";
        dir = mkdtemp(pattern);
    }
    ~StartUpTest() override { fs::remove_all(dir); }
    void SetUp() override { SKIP_WITHOUT_PROCESSES(); }  // each runs the game's executable

    const std::string binary = QUORVANE_BINARY;
    std::string dir;
};

TEST_F(StartUpTest, AWindowWithoutADisplayIsRefusedInsteadOfPlayingUnseen) {
    const RunResult r =
        run("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + binary + " --data-dir " + dir);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(r.count("no display to open a window on"), 1) << r.output;
}

TEST_F(StartUpTest, ADataFolderThatCannotBeWrittenIsRefusedAtStart) {
    const RunResult r = run(binary + " --headless --frames 1 --data-dir /proc");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(r.count("cannot use \"/proc\" as the data folder: nothing can be written there"), 1)
        << r.output;
}

TEST_F(StartUpTest, AnEmptyXdgDataHomeMeansTheHomeFolderAndTheSaveCommandUsesTheGamesFolder) {
    const std::string env = "env HOME=" + dir + " XDG_DATA_HOME= ";
    const RunResult set = run(env + binary + " save set coins 777");
    EXPECT_EQ(set.status, 0) << set.output;
    const std::string saves = dir + "/.local/share/Quorvane/Quorvane/saves";
    EXPECT_TRUE(fs::exists(saves + "/quorvane_game_coins.save")) << set.output;
    const RunResult show = run(env + binary + " save show", dir);
    EXPECT_NE(show.output.find("coins\t" + saves + "/quorvane_game_coins.save\t777"), std::string::npos)
        << show.output;
}

TEST_F(StartUpTest, ASecondGameOnOneDataFolderIsWarnedOf) {
    fs::create_directories(dir);
    const int fd = ::open((dir + "/.quorvane-running").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const RunResult second = run(binary + " --headless --frames 1 --data-dir " + dir);
    ::close(fd);
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(second.count("Another Quorvane is running on the data folder"), 1) << second.output;
    const RunResult alone = run(binary + " --headless --frames 1 --data-dir " + dir);
    EXPECT_EQ(alone.count("Another Quorvane"), 0) << alone.output;
}

TEST_F(StartUpTest, ContentProblemsAreSaidOnceAndTheContentFolderUsedIsNamed) {
    // Started where there is no content folder, the game says which one it uses instead.
    const RunResult elsewhere = run(binary + " --headless --frames 1 --data-dir " + dir + "/d", dir);
    EXPECT_EQ(elsewhere.status, 0) << elsewhere.output;
    EXPECT_EQ(elsewhere.count("using the one the game was built from"), 1) << elsewhere.output;

    // A content folder here with a broken template: the start fails with its message, once.
    fs::copy(QUORVANE_SOURCE_DIR "/content", dir + "/content", fs::copy_options::recursive);
    const fs::path ship = dir + "/content/templates/ships/ShipBase.json";
    std::ofstream(ship, std::ios::trunc)
        << R"({"name": "Ship", "components": [{"type": "Health", "hp": -5}]})";
    const RunResult broken =
        run(binary + " --headless --frames 1 --scene Level1 --data-dir " + dir + "/d", dir);
    EXPECT_EQ(broken.status, 1) << broken.output;
    EXPECT_EQ(broken.count("Health.hp: -5 is out of range"), 1) << broken.output;
}

// A start that draws nothing and opens no sound device maps neither the text library, the image
// library, fontconfig nor the sound mixer, with what they bring; nor, with the game's own builds
// of its libraries, any of SDL's backends, D-Bus, Box2D or the shared C++ library. A screenshot, which draws
// the frame with its text and writes it, loads the text library, fontconfig and the image library, each once.
TEST_F(StartUpTest, LibrariesAreLoadedOnlyWhenTheirFirstUseComes) {
    const std::string start = "env LD_DEBUG=files " + binary + " --headless --scene Level1 --data-dir " + dir;
    const RunResult plain = run(start + " --frames 1");
    EXPECT_EQ(plain.status, 0) << plain.output;
    ASSERT_GT(plain.count("file=libSDL2-2.0.so.0"), 0) << "the loader tells what it maps";
    std::vector<std::string> unused = {"libSDL2_ttf",   "libfreetype",   "libharfbuzz",  "libglib",
                                       "libfontconfig", "libSDL2_image", "libpng",       "libtiff",
                                       "libjpeg",       "libwebp",       "libSDL2_mixer"};
    if (QUORVANE_NATIVE_LIBRARIES_BUILD)
        unused.insert(unused.end(), {"libX11", "libwayland", "libdecor", "libpulse", "libasound", "libdbus",
                                     "libsystemd", "libudev", "libdrm", "libGL", "libbox2d"});
    if (QUORVANE_STATIC_CXX_RUNTIME) unused.push_back("libstdc++");
    for (const std::string& library : unused) EXPECT_EQ(plain.count("file=" + library), 0) << library;

    const RunResult shot = run(start + " --frames 2 --screenshot " + dir + "/shot.png");
    EXPECT_EQ(shot.status, 0) << shot.output;
    for (const char* library : {"libSDL2_ttf-2.0.so.0", "libfontconfig.so.1", "libSDL2_image-2.0.so.0"})
        EXPECT_EQ(shot.count("file=" + std::string(library) + " [0];  dynamically loaded"), 1) << library;
    EXPECT_GT(fs::file_size(dir + "/shot.png"), 1000u);
}

// A library that cannot be loaded (here a broken file that the loader finds first) is said once and
// the run plays on: without text, a screenshot still comes; without the image library it does not,
// and the run says so and ends with status 1; without fontconfig the font is found at Debian's path.
TEST_F(StartUpTest, ALibraryThatCannotBeLoadedIsSaidAndTheRunPlaysOn) {
    struct Case {
        const char* file;
        const char* message;  // nullptr: nothing to say
        int status;
        bool textDrawn;
        bool shotWritten;
    };
    const Case cases[] = {
        {"libSDL2_ttf-2.0.so.0", "Text is not drawn: cannot load the text library", 0, false, true},
        {"libSDL2_image-2.0.so.0", "the screenshot was not written: cannot load the image library", 1, true,
         false},
        {"libfontconfig.so.1", nullptr, 0, true, true},
    };
    for (const Case& c : cases) {
        const std::string libraries = dir + "/broken-" + c.file;
        fs::create_directories(libraries);
        std::ofstream(libraries + "/" + c.file) << "not a library";
        const std::string shot = libraries + "/shot.png";
        const RunResult r =
            run("env LD_LIBRARY_PATH=" + libraries + " " + binary +
                " --headless --scene Level1 --frames 30 --data-dir " + dir + " --screenshot " + shot);
        EXPECT_EQ(r.status, c.status) << c.file << ": " << r.output;
        if (c.message) EXPECT_EQ(r.count(c.message), 1) << c.file << ": " << r.output;
        EXPECT_EQ(r.count("Text is not drawn"), c.textDrawn ? 0 : 1) << c.file << ": " << r.output;
        EXPECT_EQ(fs::exists(shot), c.shotWritten) << c.file << ": " << r.output;
    }
}

// A window with a sound device (SDL's dummy driver, on a virtual X display) loads the mixer when
// the device opens; the game's own mixer, built beside its SDL, maps none of the decoders that
// Debian's brings (the game plays WAV alone).
TEST_F(StartUpTest, AWindowWithSoundLoadsTheMixerAndNoDecoder) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    const RunResult r =
        run("env SDL_AUDIODRIVER=dummy LD_DEBUG=files ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s "
            "'-screen 0 1280x720x24' " +
            binary + " --scene Level1 --frames 2 --data-dir " + dir);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.count("No audio device"), 0) << r.output;
    EXPECT_EQ(r.count("file=libSDL2_mixer-2.0.so.0 [0];  dynamically loaded"), 1) << r.output;
    if (QUORVANE_NATIVE_LIBRARIES_BUILD)
        for (const char* decoder :
             {"libFLAC", "libvorbis", "libopus", "libmpg123", "libmodplug", "libfluidsynth"})
            EXPECT_EQ(r.count(std::string("file=") + decoder), 0) << decoder;
}

TEST_F(StartUpTest, HelpIsAnAnswerForEveryCommand) {
    for (const char* command : {" --help", " save --help", " check-content --help"}) {
        const RunResult r = run(binary + command);
        EXPECT_EQ(r.status, 0) << command << ": " << r.output;
        EXPECT_NE(r.output.find("usage: quorvane"), std::string::npos) << command;
    }
}

}  // namespace
