#pragma once
// A run's input, kept so that the run can be played again exactly: the seed, where it started,
// the save files it started from, the length of every frame and every input event the engine
// took, each with the number of the frame that took it. The input is caught where it enters the
// engine (after the keyboard, mouse, touch, gamepad or autopilot made it), so a replay needs none
// of those devices.
//
// The file is text, one line per fact; numbers that must come back exactly are written as
// hexadecimal floats:
//   quorvane-input 1
//   seed 7
//   scene Level1                 (absent: the run started on the first scene)
//   frame-seconds 0x1.1111111111111p-6
//   save PATH HEX                (one per file in the data folder at the start)
//   F screen W H                 (F: frame number, from 0)
//   F dt SECONDS                 (a frame whose length differs from frame-seconds)
//   F down|move|up POINTER X Y
//   F press|release ACTION
//   F stick keys|gamepad X Y
//   end-state HEX                (a checksum of the state the run ended in)
//   end FRAMES
//
// A log is read only from a regular file of at most kMaxLogBytes. Frame lengths are those live
// play can have (0 to kMaxFrameSeconds; frame-seconds more than 0), positions and stick values
// finite numbers, screen sizes 1 to kMaxScreenSide pixels; anything else is refused, naming the line.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Input.h"

namespace platform {
class Engine;
}

namespace app {

struct InputEvent {
    enum class Kind : std::uint8_t { Screen, FrameSeconds, Pointer, Action, Stick };
    int frame = 0;
    Kind kind = Kind::Pointer;
    platform::PointerEvent::Kind pointer = platform::PointerEvent::Kind::Down;
    int id = 0;  ///< pointer id, or the stick's source
    platform::InputAction action = platform::InputAction::None;
    bool down = false;
    platform::Vec2 value{0.0f};  ///< pointer position, stick direction, or screen size
    double seconds = 0.0;
};

struct SaveFile {
    std::string name;
    std::string bytes;
};

/// The largest input log read: hours of play (an hour of the autopilot is about 10 MB).
constexpr std::size_t kMaxLogBytes = 32u * 1024u * 1024u;
/// The largest screen side a log may give, in pixels.
constexpr int kMaxScreenSide = 8192;

struct InputLog {
    std::uint32_t seed = 0;
    std::optional<std::string> scene;
    double frameSeconds = 1.0 / 60.0;
    std::vector<SaveFile> startFiles;
    std::vector<InputEvent> events;  ///< in frame order, and in the order they came within a frame
    int frames = 0;                  ///< frames the run made
    /// A checksum of the state the run ended in (endStateChecksum); none in a log written before
    /// logs carried one.
    std::optional<std::uint64_t> endState;

    /// The log as text.
    std::string text() const;
    /// Writes the log whole (see RunFiles.h); false with `error` set when it cannot be written.
    bool write(const std::filesystem::path& file, std::string& error) const;
    /// Reads a log; nothing, with `error` naming the file and line, when it is not one.
    static std::optional<InputLog> read(const std::filesystem::path& file, std::string& error);
    /// Reads a log from its text; `name` stands for the file in messages.
    static std::optional<InputLog> parse(std::string_view text, const std::string& name, std::string& error);
    /// The size of the first screen the run had (the screen line of frame 0), if it gave one.
    std::optional<platform::Vec2> firstScreen() const;
};

/// A checksum of the state a run is in: the scene, the frame count and game time, every object's
/// name, whether it is switched on and where it is, and the save files in `dataFolder`. Two runs
/// that did the same from the same start give the same; a run with another seed or other input
/// almost surely does not.
std::uint64_t endStateChecksum(platform::Engine& engine, const std::filesystem::path& dataFolder);

/// The files in `folder` and its subfolders (the save files), by path relative to it; names that
/// start with a dot are the game's own marks, not saves, and are left out.
std::vector<SaveFile> readSaveFiles(const std::filesystem::path& folder);
/// Writes `files` into `folder`, which must exist; false with `error` set on a failure.
bool writeSaveFiles(const std::filesystem::path& folder, const std::vector<SaveFile>& files,
                    std::string& error);

/// Catches, before each frame, what the engine's input is about to take.
class InputRecorder {
  public:
    explicit InputRecorder(InputLog& log) : log_(log) {}
    /// Call right before frame `frame` of `seconds` runs.
    void capture(int frame, double seconds, const platform::Input& input);

  private:
    InputLog& log_;
    int width_ = 0;
    int height_ = 0;
    std::array<platform::Vec2, platform::kJoystickSourceCount> sticks_{};
};

/// Feeds a log's events back into the engine's input, frame by frame.
class InputReplayer {
  public:
    explicit InputReplayer(const InputLog& log) : log_(log) {}
    /// Feeds the events of `frame` and returns the frame's length in seconds.
    double feed(int frame, platform::Input& input);
    bool finished(int framesRun) const { return framesRun >= log_.frames; }

  private:
    const InputLog& log_;
    std::size_t next_ = 0;
};

}  // namespace app
