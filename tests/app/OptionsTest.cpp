// The command line: every option, the defaults, and a clear message for each kind of mistake.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/App.h"
#include "app/Options.h"

namespace {

using app::parseOptions;

// Most tests hand parseOptions a list of arguments, without a program name, and look at the two
// halves of its answer: the options, which are there only when the whole line was accepted, and
// the error text, which explains a refusal. Tests of accepted lines assert the options before
// reading through them, so a refusal stops the test with its message. The last two tests check the
// help text and the limit on a frame's length.
TEST(Options, ReadsEveryOption) {
    const std::vector<std::string> args{"--headless",   "--scene",    "Level2",  "--frames",
                                        "120",          "--seed",     "42",      "--screenshot",
                                        "out/shot.PNG", "--data-dir", "/tmp/q d"};
    const auto parsed = parseOptions(args);
    ASSERT_TRUE(parsed.options) << parsed.error;
    const app::Options& o = *parsed.options;
    EXPECT_TRUE(o.headless);
    EXPECT_FALSE(o.help);
    EXPECT_EQ(o.scene, "Level2");
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.seed, 42u);
    // The ending is matched whatever its case: .PNG passes here, while shot.jpg is refused in the
    // table of mistakes.
    EXPECT_EQ(o.screenshot, "out/shot.PNG");
    // Each argument arrives whole, so a space inside a value does not split it.
    EXPECT_EQ(o.dataDir, "/tmp/q d");
}

TEST(Options, SizeAndScriptedTapsForPlayTesting) {
    const auto parsed = parseOptions(
        std::vector<std::string>{"--size", "2340x1080", "--tap", "640,300@10", "--tap", "0,0@1"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->width, 2340);
    EXPECT_EQ(parsed.options->height, 1080);
    // Asserted, because the lines below index both taps and would read past the end of a shorter
    // list.
    ASSERT_EQ(parsed.options->taps.size(), 2u);
    EXPECT_EQ(parsed.options->taps[0].frame, 10);
    EXPECT_EQ(parsed.options->taps[0].x, 640.0f);
    EXPECT_EQ(parsed.options->taps[0].y, 300.0f);
    // Frame 1 is the earliest a tap may name; the table of mistakes has frame 0 refused. The
    // position 0,0 is valid.
    EXPECT_EQ(parsed.options->taps[1].frame, 1);
}

TEST(Options, ASafeAreaForLayingThePhonesScreenOutHeadless) {
    const auto parsed = parseOptions(std::vector<std::string>{"--safe-area", "141,0,141,63"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    ASSERT_TRUE(parsed.options->safeArea);
    EXPECT_EQ(parsed.options->safeArea->left, 141.0f);
    EXPECT_EQ(parsed.options->safeArea->top, 0.0f);
    EXPECT_EQ(parsed.options->safeArea->right, 141.0f);
    EXPECT_EQ(parsed.options->safeArea->bottom, 63.0f);
    // Without the option the area stays unset, which a caller can tell apart from four insets of
    // zero.
    EXPECT_FALSE(parseOptions(std::vector<std::string>{}).options->safeArea);
}

TEST(Options, NothingGivenLeavesTheDefaults) {
    const auto parsed = parseOptions(std::vector<std::string>{});
    ASSERT_TRUE(parsed.options);
    EXPECT_FALSE(parsed.options->headless);
    EXPECT_FALSE(parsed.options->frames);
    // An unset seed is not the same as seed 0, which can be asked for.
    EXPECT_FALSE(parsed.options->seed);
    EXPECT_FALSE(parsed.options->scene);
}

// A tap may be given many times because each one adds to the list, whereas a second --frames would
// have to replace the first and is refused.
TEST(Options, TapsAddUpAndHelpIsRecognisedHoweverOftenGiven) {
    const auto parsed = parseOptions(
        std::vector<std::string>{"--tap", "1,2@3", "--frames", "5", "-h", "--tap", "4,5@6", "--help"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->frames, 5);
    EXPECT_EQ(parsed.options->taps.size(), 2u);
    EXPECT_TRUE(parsed.options->help);
}

TEST(Options, TheAutopilotIsTheExpertUnlessAskedForTheHumanPilot) {
    struct Case {
        std::vector<std::string> args;
        bool autopilot, human;
    };
    // In the last row the later option wins: the plain --autopilot after --autopilot=human brings
    // the expert back, so humanPilot must be cleared again and not just left alone.
    for (const Case& c : {Case{{}, false, false}, Case{{"--autopilot"}, true, false},
                          Case{{"--autopilot=expert"}, true, false}, Case{{"--autopilot=human"}, true, true},
                          Case{{"--autopilot=human", "--autopilot"}, true, false}}) {
        const auto parsed = parseOptions(c.args);
        ASSERT_TRUE(parsed.options) << parsed.error;
        // The rows share these checks, so the printed arguments tell which row failed.
        EXPECT_EQ(parsed.options->autopilot, c.autopilot) << testing::PrintToString(c.args);
        EXPECT_EQ(parsed.options->humanPilot, c.human) << testing::PrintToString(c.args);
    }
}

// 4294967295 is the largest 32-bit unsigned value, so a parser that went through a signed 32-bit
// number would fail on it. One more, 4294967296, is refused in the table of mistakes.
TEST(Options, SeedCoversTheWholeUnsignedRange) {
    for (const char* seed : {"0", "4294967295"}) {
        const auto parsed = parseOptions(std::vector<std::string>{"--seed", seed});
        ASSERT_TRUE(parsed.options) << seed;
        EXPECT_EQ(*parsed.options->seed, std::stoul(seed));
    }
}

TEST(Options, MistakesAreRefusedWithAMessageNamingTheProblem) {
    struct Case {
        std::vector<std::string> args;
        // Only this part of the message has to appear, so the words around it can change without
        // touching the table.
        std::string fragment;
    };
    // Numbers must be plain digits that use up the whole value: "12x" and "+5" are quoted back as
    // they were typed, and 99999999999 is refused for its range since it does not fit an int. An
    // empty value is a mistake of its own, apart from a missing one.
    const std::vector<Case> cases{
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "0"}, "from 1 to"},
        {{"--frames", "-3"}, "from 1 to"},
        {{"--frames", "12x"}, "\"12x\""},
        {{"--frames", "+5"}, "\"+5\""},
        {{"--frames", "99999999999"}, "from 1 to 2147483647"},
        {{"--seed", "-1"}, "0 to 4294967295"},
        {{"--seed", "4294967296"}, "0 to 4294967295"},
        {{"--seed", ""}, "0 to 4294967295"},
        {{"--screenshot", "shot.jpg"}, "ending in .png"},
        {{"--screenshot", ".png"}, "ending in .png"},
        {{"--scene", ""}, "scene name"},
        {{"--data-dir", ""}, "folder"},
        {{"--headles"}, "unknown option \"--headles\""},
        {{"Level1"}, "unexpected argument \"Level1\""},
        {{"--headless", "--scene"}, "--scene needs a value"},
        {{"--size", "1280"}, "WIDTHxHEIGHT"},
        {{"--size", "8x8"}, "16 to 8192"},
        {{"--size", "1280x720x3"}, "\"1280x720x3\""},
        {{"--tap", "10,10"}, "X,Y@FRAME"},
        {{"--tap", "10@5,3"}, "X,Y@FRAME"},
        {{"--tap", "10,10@0"}, "frame from 1"},
        {{"--tap", "-1,10@2"}, "X,Y@FRAME"},
        // A second value would silently replace the first.
        {{"--frames", "5", "--frames", "7"}, "--frames is given twice"},
        {{"--seed", "1", "--headless", "--seed", "1"}, "--seed is given twice"},
        {{"--headless", "--headless"}, "--headless is given twice"},
        {{"--replay", "run.log", "--replay", "other.log"}, "--replay is given twice"},
        // A replay lays its screen out at the size it recorded.
        {{"--replay", "run.log", "--size", "1920x1080"}, "cannot take --size"},
        {{"--safe-area", "47,0,47"}, "LEFT,TOP,RIGHT,BOTTOM"},
        {{"--safe-area", "47,0,47,21,3"}, "\"47,0,47,21,3\""},
        {{"--safe-area", "47,,47,21"}, "LEFT,TOP,RIGHT,BOTTOM"},
        {{"--safe-area", "-1,0,0,0"}, "0 to 8192"},
        {{"--autopilot=robot"}, "expert or human, not \"robot\""},
        {{"--replay", "run.log", "--autopilot=human"}, "cannot take --autopilot"},
    };
    for (const Case& c : cases) {
        const auto parsed = parseOptions(c.args);
        // Reads the first argument for the message, so every row needs at least one.
        EXPECT_FALSE(parsed.options) << c.args.front();
        EXPECT_NE(parsed.error.find(c.fragment), std::string::npos) << "got: " << parsed.error;
    }
}

TEST(Options, HelpListsEveryOption) {
    const std::string help = app::usageText();
    // A plain search of the text: an option is checked only if it is named in this list.
    for (const char* option : {"--headless", "--scene", "--frames", "--seed", "--screenshot", "--data-dir",
                               "--size", "--safe-area", "--tap", "--help"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

TEST(Options, FrameTimeIsClampedAfterAStall) {
    // An ordinary frame, about 0.0167 s, lies between 0 and kMaxFrameSeconds and must come through
    // unchanged.
    EXPECT_DOUBLE_EQ(app::clampFrameSeconds(1.0 / 60.0), 1.0 / 60.0);
    EXPECT_DOUBLE_EQ(app::clampFrameSeconds(30.0), app::kMaxFrameSeconds);  // back from the background
    EXPECT_DOUBLE_EQ(app::clampFrameSeconds(-0.5), 0.0);                    // a clock that stepped back
}

}  // namespace
