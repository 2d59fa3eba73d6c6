#pragma once
// One run of the game, without SDL: the data folder and the saves, the engine with the game's
// content and its first scene, and the tools a run may ask for (an input log recorded or played
// back, the autopilot, the level report). The front end's shell drives it frame by frame with the
// real time it measured and the input its devices gave, and draws what it shows; tests and
// benchmarks drive it headless. A tool nobody asked for is never made, so it costs nothing.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "autoplay/FrameTime.h"
#include "autoplay/InputLog.h"
#include "platform/core/Engine.h"

namespace app {

class Autopilot;
class RunReport;

/// What one run asks for. Unset values mean "the game's default".
struct RunPlan {
    /// A tap (press and release) at a screen position in pixels, before the given frame (from 1).
    struct Tap {
        int frame = 1;
        float x = 0.0f, y = 0.0f;
    };

    bool headless = false;                  ///< no window: every frame lasts kFixedFrameSeconds
    std::optional<std::string> scene;       ///< scene to start on instead of the first one
    std::optional<int> frames;              ///< stop after this many frames (every one kFixedFrameSeconds)
    std::optional<std::uint32_t> seed;      ///< seed of the random source (default: from the clock)
    std::optional<std::string> dataFolder;  ///< folder of the saves; none: a new temporary one (replays only)
    std::vector<Tap> taps;
    bool autopilot = false;             ///< the autopilot plays, through the player's input
    bool humanPilot = false;            ///< the autopilot with a person's limits (HumanPilot)
    std::optional<std::string> record;  ///< input log written at the end
    std::optional<std::string> replay;  ///< input log played back exactly
    bool report = false;                ///< stop once a level ends and print its result as JSON
};

/// Seconds of play after which a reported level run counts as one that does not end.
constexpr double kLongestReportedPlay = 600.0;

/// Prints "quorvane: `message`" on standard error, as every message of a run is printed.
void printError(const std::string& message);

class GameRun {
  public:
    explicit GameRun(RunPlan plan);
    /// Writes every save still waiting for the writer thread.
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    /// Everything before the first scene: the data folder (made, checked, a replay's saves laid
    /// into it), the files the run will write checked for writing, the seed, the saves' writer
    /// thread and every component type. False, with the reason printed, when the run cannot start.
    bool prepare();
    /// Reads the content and loads the first scene; the shell has added its sound clips and set the
    /// screen size by then. False, with the reason printed, when there is nothing to run.
    bool start();

    platform::Engine& engine() { return engine_; }
    const std::string& dataFolder() const { return dataFolder_; }
    std::uint32_t seed() const { return seed_; }
    /// True while a replay feeds the input: the screen size and every event come from its log,
    /// and the shell's devices and the window's size stay out.
    bool replaying() const { return replayer_ != nullptr; }
    /// The screen a replay's run had at its start, in pixels, if its log says.
    std::optional<platform::Vec2> replayedScreen() const;

    /// Runs one frame. `elapsedSeconds` is the real time since the last frame, used only in a
    /// window without --frames (clamped as clampFrameSeconds does).
    /// `timeHeld`: the front end has the game wait (a phone held upright): the frame runs with no time.
    void frame(double elapsedSeconds, bool timeHeld = false);
    /// The run is over: its frame limit, the end of its replay, a second after its reported level
    /// ended (or ten minutes into a level that does not end), the autopilot's road done, or a quit.
    bool ended() const;
    int framesRun() const { return framesRun_; }
    /// The number of the frame that ends the run, when known before it runs; -1 otherwise.
    int lastFrameNumber() const;
    /// The run ends on its own (a replay, a report, the autopilot) rather than after a few frames.
    bool runsToItsEnd() const { return replayer_ || plan_.report || autopilot_; }
    /// Every frame has the same length (headless, or --frames).
    bool fixedFrames() const { return plan_.headless || plan_.frames.has_value(); }

    /// After the last frame: writes the recorded log, checks a replay ended as it was recorded,
    /// prints the report's line and says where the run stopped. False when any of that failed.
    bool finish();

  private:
    bool prepareDataFolder();
    bool prepareReplay();
    bool loadContent();
    void feedScriptedTaps();

    RunPlan plan_;
    std::string dataFolder_;
    bool temporaryFolder_ = false;
    std::uint32_t seed_ = 0;
    std::optional<std::string> startScene_;
    InputLog log_;
    std::unique_ptr<InputRecorder> recorder_;
    std::unique_ptr<InputReplayer> replayer_;
    std::unique_ptr<Autopilot> autopilot_;
    std::unique_ptr<RunReport> report_;
    bool writesInBackground_ = false;
    int framesRun_ = 0;
    int endSceneFrames_ = 0;
    platform::Engine engine_;
};

/// The content folder to run: "content" where the game is started, else the one of the source
/// tree it was built from (a build run from elsewhere), said so in the log. Nothing, with the
/// reason printed, when neither holds scenes.json, scenes/ and templates/.
std::optional<std::filesystem::path> contentRoot();
/// The same folder, found without a word.
std::optional<std::filesystem::path> findContentRoot();

}  // namespace app
