#pragma once
// The game as a program: SDL, the window and its events, the canvas, text and sound, over one
// GameRun (src/run), which holds the engine and the tools of the run. A start file drives it:
// DesktopStart.cpp in a loop of its own, WebStart.cpp from the browser's frames.
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <SDL.h>

#include "app/Options.h"
#include "run/GameRun.h"

namespace app {

class Canvas;
class TextCache;
class AudioDevice;
class SoundPlayer;
class InputMapper;
class Drawer;

struct TextLibrary;

/// SDL for a run: the video and controller subsystems in a window, nothing headless; and SDL2_ttf
/// once text is to be drawn. Shut down when the run ends.
class SdlSession {
  public:
    bool start(bool headless, std::string& error);
    /// Loads and starts SDL2_ttf (on any thread, once); false with the reason in `error`.
    bool startText(std::string& error);
    ~SdlSession();

  private:
    bool sdl_ = false;
    const TextLibrary* ttf_ = nullptr;
};

class Shell {
  public:
    explicit Shell(const Options& options);
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    /// Starts the run, up to its first scene: nothing when it goes on, else the exit code.
    std::optional<int> start();
    /// Handles the events and, unless the game is suspended, runs and draws one frame. False once
    /// the run is over.
    bool step();
    /// After the last step: a window closed early still leaves its screenshot, and the run
    /// finishes. The exit code: 0, or 1 when a file the run writes could not be written.
    int end();

    /// The object at `path` of the running scene (or, when no object is there, the first one
    /// tagged `path`) as JSON, for the page's scripts: whether it is shown, where a finger lands
    /// on it in the page's CSS pixels (UI elements), its world position, how many of its children
    /// are shown, whether it is a button held down and where it is drawn and hit ("rect": left,
    /// top, width, height in CSS pixels; null for an object without a UI rectangle). "null" when
    /// there is no such object.
    std::string describe(std::string_view path);

    /// Told the scene's name whenever another scene is shown.
    std::function<void(const std::string&)> onSceneShown;
    /// A suspended game sleeps in step() until an event comes (not in the browser, which must
    /// never be blocked).
    bool sleepsWhileSuspended = true;

  private:
    RunPlan planFor(const Options& options, bool& failed);
    bool openCanvas();
    /// Starts the text library and looks for the UI font when anything will be drawn: on a worker
    /// thread, while the first scene loads, for the library maps FreeType, HarfBuzz and GLib and
    /// fontconfig reads its whole configuration first.
    void startFontSearch();
    void openText();
    void openSound();
    void updateScreenSize();
    void runFrame();
    void handleEvents();
    void handleWindowEvent(const SDL_WindowEvent& event);
    void setSuspended(bool suspended);
    /// Lets go of everything held and, once the game has run, tells the scene the player is away.
    void letGoAndPause();
    /// A headless run draws only the frame it writes as a screenshot; without one it needs no canvas,
    /// no font and no drawer at all.
    bool drawsFrames() const { return !options_.headless || options_.screenshot.has_value(); }
    void writeScreenshot();

    const Options& options_;
    std::unique_ptr<GameRun> run_;
    SdlSession sdl_;
    std::unique_ptr<Canvas> canvas_;
    struct FontSearch {
        std::optional<std::string> file;
        std::string problem;  // why there is no text, when there is none
    };
    std::future<FontSearch> fontSearch_;
    std::unique_ptr<TextCache> text_;
    std::unique_ptr<AudioDevice> audio_;
    std::unique_ptr<SoundPlayer> sound_;
    std::unique_ptr<InputMapper> input_;
    std::unique_ptr<Drawer> drawer_;
    bool running_ = true;
    bool suspended_ = false;
    bool screenshotFailed_ = false;
    Uint64 lastTick_ = 0;
    std::string shownScene_;
};

}  // namespace app
