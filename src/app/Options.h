#pragma once
// The game's command line: how it runs (window or headless), what it starts on and what it writes.
// Pure parsing, no SDL, so that tests can check every option and error.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace app {

/// What one run of the game asks for. Unset values mean "the game's default".
struct Options {
    bool help = false;                      ///< print the usage and exit
    bool headless = false;                  ///< no window, no audio device
    std::optional<std::string> scene;       ///< scene to start on instead of the first one
    std::optional<int> frames;              ///< run this many frames of 1/60 s, then exit
    std::optional<std::uint32_t> seed;      ///< seed of the random source
    std::optional<std::string> screenshot;  ///< PNG file that receives the last frame drawn
    std::optional<std::string> dataDir;     ///< per-user data folder instead of the system's
    std::optional<int> width, height;       ///< window or offscreen size in pixels
    /// Strips along the left, top, right and bottom edges, in pixels, that the UI keeps clear as
    /// a phone's notch and home bar ask (the world is still drawn there).
    struct SafeArea {
        float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    };
    std::optional<SafeArea> safeArea;
    /// A tap (press and release) at a screen position in pixels, before the given frame (from 1).
    struct Tap {
        int frame = 1;
        float x = 0.0f, y = 0.0f;
    };
    std::vector<Tap> taps;              ///< scripted taps, for play-testing and screenshots of any screen
    bool autopilot = false;             ///< the autopilot plays, through the player's input
    bool humanPilot = false;            ///< with --autopilot=human: the pilot with a person's limits
    std::optional<std::string> record;  ///< input log that receives the run's seed and input
    std::optional<std::string> replay;  ///< input log to play back exactly
    bool report = false;                ///< print a level's result as a line of JSON and stop when it ends
};

/// Frames a headless run makes when --frames is not given.
constexpr int kDefaultHeadlessFrames = 60;

/// The outcome of parsing: the options, or a one-line message saying what is wrong.
struct ParsedOptions {
    std::optional<Options> options;
    std::string error;
};

/// Parses the arguments after the program name. An option other than --tap may be given once.
ParsedOptions parseOptions(std::span<const std::string> args);

/// The --help text, listing every option and the support commands.
std::string usageText();

}  // namespace app
