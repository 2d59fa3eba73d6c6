#include "app/App.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "app/AudioDevice.h"
#include "app/Autopilot.h"
#include "app/Canvas.h"
#include "app/DemoScene.h"
#include "app/Drawer.h"
#include "app/HumanPilot.h"
#include "app/InputLog.h"
#include "app/InputMapper.h"
#include "app/RunReport.h"
#include "app/SoundPlayer.h"
#include "app/SoundSynth.h"
#include "app/TextCache.h"
#include "game/GameComponents.h"
#include "menus/Settings.h"
#include "platform/AppInfo.h"
#include "platform/Audio.h"
#include "platform/ComponentTypes.h"
#include "platform/ContentError.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/SceneListFile.h"
#include "platform/SceneObject.h"
#include "platform/Threads.h"
#include "platform/Ui.h"
#include "platform/UiControls.h"
#include "save/PurchaseShipsManager.h"
#include "save/SerializationManager.h"

namespace app {

namespace {

/// Seconds of play after which a reported level run counts as one that does not end.
constexpr double kLongestReportedPlay = 600.0;

void printError(const std::string& message) {
    std::fprintf(stderr, "quorvane: %s\n", message.c_str());
}

/// A new empty folder for a replay's save files.
std::optional<std::string> makeReplayFolder() {
    std::error_code error;
    const auto base = std::filesystem::temp_directory_path(error);
    for (int attempt = 0; !error && attempt < 1000; ++attempt) {
        const auto folder =
            base / ("quorvane-replay-" + std::to_string(SDL_GetPerformanceCounter() % 1000000007) + "-" +
                    std::to_string(attempt));
        if (std::filesystem::create_directory(folder, error)) return folder.string();
    }
    printError("cannot make a folder for the replay's save files; pass --data-dir DIR");
    return std::nullopt;
}

/// Nothing when a file can be made in `folder`, else why not.
std::optional<std::string> unwritable(const std::string& folder) {
    std::string probe = folder + "/.quorvane-write-test-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return std::nullopt;
}

/// Warns when another running game holds the data folder: their saves would overwrite each
/// other's. The lock lasts as long as the process.
void warnOfASecondGame(const std::string& folder) {
    const int fd =
        ::open((folder + "/.quorvane-running").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        platform::Log::warning("Another Quorvane is running on the data folder " + folder +
                               "; progress saved by one may overwrite the other's");
    // The descriptor stays open (and the lock held) until the process exits.
}

/// The per-user data folder: --data-dir when given, else the default one (a replay: a new
/// temporary folder, so that it never touches the player's progress). Created when missing and
/// checked for writing. Nothing, with the reason printed, when it cannot be used.
std::optional<std::string> prepareDataFolder(const Options& options) {
    if (!options.dataDir && options.replay) return makeReplayFolder();
    std::optional<std::string> folder = options.dataDir ? options.dataDir : defaultDataFolder();
    if (!folder) {
        printError(std::string("no per-user data folder (") + SDL_GetError() + "); pass --data-dir DIR");
        return std::nullopt;
    }
    std::error_code error;
    std::filesystem::create_directories(*folder, error);
    if (error || !std::filesystem::is_directory(*folder, error)) {
        printError("cannot use \"" + *folder +
                   "\" as the data folder: " + (error ? error.message() : std::string("not a folder")));
        return std::nullopt;
    }
    if (auto why = unwritable(*folder)) {
        printError("cannot use \"" + *folder + "\" as the data folder: nothing can be written there (" +
                   *why + "); pass --data-dir with a folder you can write to");
        return std::nullopt;
    }
    warnOfASecondGame(*folder);
    return folder;
}

bool isCompleteContent(const std::filesystem::path& root) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(root / "scenes.json", ignored) &&
           std::filesystem::is_directory(root / "scenes", ignored) &&
           std::filesystem::is_directory(root / "templates", ignored);
}

/// The content folder: "content" where the game is started, else the one of the source tree it
/// was built from (a build run from elsewhere), said so. Nothing, with the reason printed, when
/// neither holds scenes.json, scenes/ and templates/.
std::optional<std::filesystem::path> contentRoot() {
    if (isCompleteContent("content")) return std::filesystem::path("content");
    std::string tried = "\"content\" here";
#ifdef QUORVANE_SOURCE_DIR
    const std::filesystem::path built = std::filesystem::path(QUORVANE_SOURCE_DIR) / "content";
    if (isCompleteContent(built)) {
        platform::Log::info("No complete content folder here; using the one the game was built from, " +
                            built.string());
        return built;
    }
    tried += " nor \"" + built.string() + "\"";
#endif
    printError(
        "no content folder to run: neither " + tried +
        " holds scenes.json, scenes/ and templates/ (start the game from the folder that holds content/)");
    return std::nullopt;
}

std::uint32_t seedFor(const Options& options) {
    if (options.seed) return *options.seed;
    return static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

/// SDL for a run: the video and controller subsystems in a window, nothing headless. Shut down
/// when the run ends.
class SdlSession {
  public:
    bool start(bool headless, std::string& error) {
        // A touch is a finger and a click is the mouse: neither may pose as the other.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        const Uint32 systems = headless ? 0 : (SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
        if (SDL_Init(systems) != 0) {
            error = std::string("could not start SDL: ") + SDL_GetError();
            return false;
        }
        sdl_ = true;
        // Without a display SDL falls back to drawing nowhere: a window run would play unseen and
        // never end. Only a driver asked for by name may do that.
        const char* driver = SDL_GetCurrentVideoDriver();
        const bool drawsNowhere =
            driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
        if (!headless && drawsNowhere && !std::getenv("SDL_VIDEODRIVER")) {
            error =
                "no display to open a window on (is DISPLAY set, and is its server running?); "
                "--headless runs without one";
            return false;
        }
        if (TTF_Init() == 0) ttf_ = true;
        return true;
    }
    bool hasText() const { return ttf_; }
    ~SdlSession() {
        if (ttf_) TTF_Quit();
        if (sdl_) SDL_Quit();
    }

  private:
    bool sdl_ = false;
    bool ttf_ = false;
};

class Game {
  public:
    explicit Game(const Options& options) : options_(options) {}

    int run();
    std::string describe(std::string_view path);

  private:
    bool setUpScenes();
    bool openCanvas();
    /// Starts looking for the UI font when anything will be drawn: on a worker thread, while the
    /// first scene loads, for fontconfig reads its whole configuration first.
    void startFontSearch();
    void openText();
    void openSound();
    void updateScreenSize();
    void loop();
    void frame();
    void endLoop();
    void reportScene();
    void handleEvents();
    void feedScriptedTaps();
    void handleWindowEvent(const SDL_WindowEvent& event);
    void setSuspended(bool suspended);
    /// Lets go of everything held and, once the game has run, tells the scene the player is away.
    void letGoAndPause();
    /// A headless run draws only the frame it writes as a screenshot; without one it needs no canvas,
    /// no font and no drawer at all.
    bool drawsFrames() const { return !options_.headless || options_.screenshot.has_value(); }
    bool frameLimitReached() const { return options_.frames && framesRun_ >= *options_.frames; }
    int lastFrameNumber() const;
    void writeScreenshot();
    /// Reads the replay's log and lays its save files into the empty data folder.
    bool prepareReplay(const std::string& folder);
    /// The length of the next frame, after the replay, the autopilot and the recorder had their say.
    double nextFrameSeconds();
    bool runEnded() const;
    /// Replays, reported runs and the autopilot run until they end, not for a fixed few frames.
    bool runsToItsEnd() const { return replayer_ || options_.report || autopilot_; }
    void finish();

    const Options& options_;
    std::string dataFolder_;
    std::uint32_t seed_ = 0;
    std::optional<std::string> startScene_;
    InputLog log_;
    std::unique_ptr<InputRecorder> recorder_;
    std::unique_ptr<InputReplayer> replayer_;
    std::unique_ptr<Autopilot> autopilot_;
    RunReport report_;
    bool finishFailed_ = false;
    int endSceneFrames_ = 0;
    SdlSession sdl_;
    platform::Engine engine_;
    std::unique_ptr<Canvas> canvas_;
    std::future<std::optional<std::string>> fontFile_;
    std::unique_ptr<TextCache> text_;
    std::unique_ptr<AudioDevice> audio_;
    std::unique_ptr<SoundPlayer> sound_;
    std::unique_ptr<InputMapper> input_;
    std::unique_ptr<Drawer> drawer_;
    bool running_ = true;
    bool suspended_ = false;
    bool screenshotFailed_ = false;
    int framesRun_ = 0;
    Uint64 lastTick_ = 0;
    std::string shownScene_;
};

int Game::run() {
    auto folder = prepareDataFolder(options_);
    if (!folder) return 1;
    dataFolder_ = *folder;
    seed_ = seedFor(options_);
    startScene_ = options_.scene;
    if (options_.replay && !prepareReplay(*folder)) return 1;
    if (options_.record) {
        log_.seed = seed_;
        log_.scene = startScene_;
        log_.frameSeconds = kFixedFrameSeconds;
        log_.startFiles = readSaveFiles(*folder);
        recorder_ = std::make_unique<InputRecorder>(log_);
    }
    if (options_.autopilot)
        autopilot_ =
            options_.humanPilot ? std::make_unique<HumanPilot>(seed_) : std::make_unique<Autopilot>();
    // Measured and replayed runs must see each scene arrive on the same frame every time.
    engine_.loadsInStep = options_.headless || options_.record || options_.replay || options_.autopilot;
    platform::AppInfo::setPersistentDataPath(*folder);
    // A level started from the command line flies the saved ship, as the level selection, which
    // loads the ship records on the way in, would have it.
    if (startScene_ && startScene_->starts_with("Level")) game::PurchaseShipsManager::LoadData();
    // Saves are written off the frame, and on disk before a new scene, when the app goes to the
    // background or loses focus, and at exit.
    game::SerializationManager::setWriteMode(game::SerializationManager::WriteMode::Background);
    struct WriteAllAtExit {
        ~WriteAllAtExit() {
            game::SerializationManager::setWriteMode(game::SerializationManager::WriteMode::Immediate);
        }
    } writeAllAtExit;
    engine_.setSceneChangeListener([] { game::SerializationManager::flush(); });
#ifdef __EMSCRIPTEN__
    // The page copies the saves to the browser's database soon after each write (and every few
    // seconds, and when it is hidden or closed).
    game::SerializationManager::setAfterWrite(
        [] { EM_ASM(if (Module.onSaveWritten) Module.onSaveWritten();); });
#endif
    platform::Random::seed(seed_);
    platform::registerEngineComponents(platform::ComponentTypes::global());
    game::registerGameComponents(platform::ComponentTypes::global());
    registerDemoComponents(platform::ComponentTypes::global());
    addSynthesizedClips(engine_.audio());

    std::string error;
    if (!sdl_.start(options_.headless, error)) {
        printError(error);
        return 1;
    }
    if (!openCanvas()) return 1;
    startFontSearch();
    if (!options_.headless) openSound();
    input_ = std::make_unique<InputMapper>(engine_);
    updateScreenSize();
    if (!setUpScenes()) return 1;
    openText();
    if (canvas_) drawer_ = std::make_unique<Drawer>(*canvas_, text_.get());
    loop();
#ifdef __EMSCRIPTEN__
    return 0;  // the page calls the frames from here on
#endif
    finish();
    if (screenshotFailed_ || finishFailed_) return 1;
    return 0;
}

bool Game::prepareReplay(const std::string& folder) {
    std::string error;
    auto log = InputLog::read(*options_.replay, error);
    if (!log) {
        printError(error);
        return false;
    }
    if (!readSaveFiles(folder).empty()) {
        printError("a replay starts from the save files it recorded: the data folder \"" + folder +
                   "\" must be empty");
        return false;
    }
    if (!writeSaveFiles(folder, log->startFiles, error)) {
        printError(error);
        return false;
    }
    log_ = std::move(*log);
    seed_ = log_.seed;
    startScene_ = log_.scene;
    replayer_ = std::make_unique<InputReplayer>(log_);
    return true;
}

double Game::nextFrameSeconds() {
    const Uint64 now = SDL_GetPerformanceCounter();
    const double elapsed =
        static_cast<double>(now - lastTick_) / static_cast<double>(SDL_GetPerformanceFrequency());
    lastTick_ = now;
    double seconds = options_.frames || options_.headless ? kFixedFrameSeconds : clampFrameSeconds(elapsed);
    if (replayer_) return replayer_->feed(framesRun_, engine_.input());
    updateScreenSize();
    feedScriptedTaps();
    if (autopilot_) autopilot_->beforeFrame(engine_);
    if (recorder_) recorder_->capture(framesRun_, seconds, engine_.input());
    return seconds;
}

bool Game::runEnded() const {
    if (replayer_ && replayer_->finished(framesRun_)) return true;
    // A reported level run ends a second after the level does, or when it has gone on too long.
    if (options_.report && report_.ended() && report_.secondsSinceEnd(engine_) > 1.0) return true;
    if (options_.report && report_.result().playSeconds(engine_.time().time) > kLongestReportedPlay)
        return true;
    // The autopilot's road ends in the End scene (with a frame limit, it plays on until that).
    if (autopilot_ && !options_.frames && endSceneFrames_ > 300) return true;
    return false;
}

void Game::finish() {
    if (recorder_) {
        std::string error;
        if (!log_.write(*options_.record, error)) {
            printError(error);
            finishFailed_ = true;
        }
    }
    if (options_.report) {
        std::printf("%s\n",
                    report_.line(engine_, seed_, game::PurchaseShipsManager::equippedShipId()).c_str());
        std::fflush(stdout);
    }
    // Where the road went: a run that did not reach the End scene says where it stopped.
    if (autopilot_ && !options_.report)
        std::fprintf(stderr, "quorvane: the autopilot %s after %d frames\n",
                     engine_.activeSceneName() == "End" ? "reached the End scene"
                                                        : ("stopped in " + engine_.activeSceneName()).c_str(),
                     framesRun_);
    if (options_.replay && !options_.dataDir)
        std::fprintf(stderr, "quorvane: the replay's save files are in %s\n", dataFolder_.c_str());
}

bool Game::setUpScenes() {
    auto& scenes = engine_.scenes();
    platform::ContentFolder folder;
    auto root = contentRoot();
    if (!root) return false;
    folder.root = *root;
    try {
        platform::loadSceneList(folder, scenes);
    } catch (const std::exception& e) {
        printError(std::string("cannot read the scene list: ") + e.what());
        return false;
    }
    addDemoScene(scenes, folder.root);
    if (scenes.size() == 0) {
        printError("there are no scenes to run");
        return false;
    }
    const std::string start = startScene_.value_or(scenes.nameAt(0));
    if (!scenes.indexOf(start)) {
        std::string known;
        for (int i = 0; i < scenes.size(); ++i) known += (i ? ", " : "") + scenes.nameAt(i);
        printError("no scene named \"" + start + "\" (scenes: " + known + ")");
        return false;
    }
    // The player's saved sound, music and graphics hold from the first screen on.
    game::Settings::applySavedAtStartUp(engine_);
    // The engine has logged why the scene did not load.
    if (!engine_.loadSceneNow(start)) return false;
    return true;
}

bool Game::openCanvas() {
    if (!drawsFrames()) return true;
    std::string error;
    const int startWidth = options_.width.value_or(kStartWidth);
    const int startHeight = options_.height.value_or(kStartHeight);
    if (options_.headless) {
        canvas_ = Canvas::openOffscreen(startWidth, startHeight, error);
    } else {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        canvas_ = Canvas::openWindow("Quorvane", startWidth, startHeight, error);
        if (!canvas_) error += " (no display? --headless runs without one)";
    }
    if (!canvas_) printError(error);
    return canvas_ != nullptr;
}

void Game::startFontSearch() {
    if (!drawsFrames()) return;
    if (!sdl_.hasText()) {
        platform::Log::warning(std::string("Text is not drawn: SDL2_ttf did not start (") + TTF_GetError() +
                               ")");
        return;
    }
    fontFile_ = std::async(platform::kHasThreads ? std::launch::async : std::launch::deferred, findFontFile);
}

void Game::openText() {
    if (!fontFile_.valid()) return;
    if (auto font = fontFile_.get()) {
        text_ = std::make_unique<TextCache>(canvas_->renderer(), *font);
    } else {
        platform::Log::warning("Text is not drawn: no font found (install fonts-dejavu-core)");
    }
}

void Game::openSound() {
    audio_ = std::make_unique<AudioDevice>();
    if (!audio_->open()) return;
    sound_ = std::make_unique<SoundPlayer>(*audio_);
    // Made while the first scene loads and after, the music first: a screen starts its music at
    // once, its sounds later.
    std::vector<std::string_view> clips(musicNames().begin(), musicNames().end());
    clips.insert(clips.end(), soundEffectNames().begin(), soundEffectNames().end());
    sound_->prepareInBackground(engine_.audio(), clips);
}

void Game::updateScreenSize() {
    if (canvas_)
        input_->setScreen(canvas_->width(), canvas_->height(), canvas_->pixelsPerWindowUnit());
    else  // the size the offscreen canvas would have
        input_->setScreen(options_.width.value_or(kStartWidth), options_.height.value_or(kStartHeight),
                          Vec2(1.0f));
}

void Game::loop() {
    lastTick_ = SDL_GetPerformanceCounter();
#ifdef __EMSCRIPTEN__
    // The browser paints between calls of its own: it calls a frame at each display refresh, and
    // this returns at once (the game outlives it, see runGame).
    emscripten_set_main_loop_arg([](void* game) { static_cast<Game*>(game)->frame(); }, this, 0, false);
#else
    while (running_) frame();
    endLoop();
#endif
}

void Game::frame() {
    handleEvents();
    if (running_ && suspended_ && !options_.frames) {
#ifndef __EMSCRIPTEN__
        SDL_WaitEventTimeout(nullptr, 100);  // suspended: sleep until something happens
#endif
    } else if (running_) {
        engine_.frame(nextFrameSeconds());
        ++framesRun_;
        report_.afterFrame(engine_);
        if (engine_.activeSceneName() == "End") ++endSceneFrames_;
        if (runEnded()) running_ = false;
        if (sound_) sound_->sync(engine_.audio());
        // Headless, a frame is drawn only to be written: nobody sees the others.
        const bool last = framesRun_ == lastFrameNumber();
        if (!options_.headless || (last && options_.screenshot)) drawer_->draw(engine_);
        if (last) writeScreenshot();
        if (canvas_) canvas_->present();
        if (engine_.activeSceneName() != shownScene_) reportScene();
        if (frameLimitReached() || engine_.quitRequested()) running_ = false;
    }
#ifdef __EMSCRIPTEN__
    if (!running_) {
        emscripten_cancel_main_loop();
        endLoop();
        finish();
    }
#endif
}

void Game::endLoop() {
    // A window closed early still leaves its last frame behind when a screenshot was asked for.
    if (options_.screenshot && framesRun_ > 0 && framesRun_ != lastFrameNumber()) {
        if (options_.headless) drawer_->draw(engine_);
        writeScreenshot();
    }
}

void Game::reportScene() {
    shownScene_ = engine_.activeSceneName();
#ifdef __EMSCRIPTEN__
    // The page hides its loading bar once the first scene is drawn, and shows which one runs.
    EM_ASM(
        {
            if (Module.onSceneShown) Module.onSceneShown(UTF8ToString($0));
        },
        shownScene_.c_str());
#endif
}

/// The object at `path` of the running scene (or, when no object is there, the first one tagged
/// `path`) as JSON, for the page's scripts: whether it is shown, where a finger lands on it in
/// the page's CSS pixels (UI elements), its world position, how many of its children are shown
/// and whether it is a button held down. "null" when there is no such object.
std::string Game::describe(std::string_view path) {
    platform::Scene& scene = engine_.activeScene();
    const platform::SceneObject* object = scene.find(path);
    if (!object) object = scene.findWithTag(path);
    if (!object) return "null";
    const Vec2 page = scene.ui().screenCenter(*object) / canvas_->pixelsPerWindowUnit();
    const platform::Vec3 world = object->position();
    int shownChildren = 0;
    for (std::size_t i = 0; i < object->childCount(); ++i)
        shownChildren += object->child(i).isActiveInScene();
    const platform::Button* button = object->getComponent<platform::Button>();
    char text[256];
    std::snprintf(text, sizeof text,
                  R"({"shown":%s,"pageX":%.1f,"pageY":%.1f,"x":%.3f,"y":%.3f,"children":%d,"pressed":%s})",
                  object->isActiveInScene() ? "true" : "false", page.x, page.y, world.x, world.y,
                  shownChildren, button && button->isPressed() ? "true" : "false");
    return text;
}

void Game::feedScriptedTaps() {
    for (const Options::Tap& tap : options_.taps) {
        if (tap.frame != framesRun_ + 1) continue;
        // A pointer of its own, so a scripted tap never cuts into a held mouse button.
        constexpr int kScriptPointer = 1000;
        engine_.input().pointerDown(kScriptPointer, {tap.x, tap.y});
        engine_.input().pointerUp(kScriptPointer, {tap.x, tap.y});
    }
}

int Game::lastFrameNumber() const {
    if (options_.frames) return *options_.frames;
    if (replayer_) return log_.frames;
    if (runsToItsEnd()) return -1;
    return options_.headless ? kDefaultHeadlessFrames : -1;
}

void Game::writeScreenshot() {
    if (!options_.screenshot) return;
    std::string error;
    if (!canvas_->saveScreenshot(*options_.screenshot, error)) {
        printError(error);
        screenshotFailed_ = true;
    }
}

void Game::handleEvents() {
    if (options_.headless) {
        if (!options_.frames && !runsToItsEnd() && framesRun_ >= kDefaultHeadlessFrames) running_ = false;
        return;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                running_ = false;
                break;
            case SDL_WINDOWEVENT:
                handleWindowEvent(event.window);
                break;
            case SDL_RENDER_TARGETS_RESET:  // what was drawn into textures is gone (a phone's GPU reset)
            case SDL_RENDER_DEVICE_RESET:
                if (drawer_) drawer_->texturesLost(event.type == SDL_RENDER_DEVICE_RESET);
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                game::SerializationManager::flush();
                setSuspended(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                setSuspended(false);
                break;
            case SDL_KEYDOWN:
                if (event.key.keysym.sym == SDLK_F11 ||
                    (event.key.keysym.sym == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT))) {
                    if (!event.key.repeat) canvas_->toggleFullscreen();
                }
                input_->handle(event);
                break;
            default:
                input_->handle(event);
                break;
        }
    }
}

void Game::handleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            setSuspended(true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            setSuspended(false);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            game::SerializationManager::flush();
            // Keys and buttons held now would never see their release; a level pauses itself.
            letGoAndPause();
            if (sound_) sound_->setSuspended(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (sound_ && !suspended_) sound_->setSuspended(false);
            break;
        default:
            break;
    }
}

void Game::letGoAndPause() {
    // A window being set up hides and shows itself before the first frame: nothing to pause yet.
    if (framesRun_ > 0)
        input_->suspend();
    else
        input_->releaseAll();
}

void Game::setSuspended(bool suspended) {
    if (suspended == suspended_) return;
    suspended_ = suspended;
    if (suspended) letGoAndPause();
    if (sound_) sound_->setSuspended(suspended);
    // The time spent away never reaches the engine.
    lastTick_ = SDL_GetPerformanceCounter();
}

}  // namespace

std::optional<std::string> defaultDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && (xdg[0] != '/')) ::unsetenv("XDG_DATA_HOME");
    char* pref = SDL_GetPrefPath("Quorvane", "Quorvane");
    if (!pref) return std::nullopt;
    std::string folder = pref;
    SDL_free(pref);
    return folder;
}

double clampFrameSeconds(double elapsed) {
    return std::clamp(elapsed, 0.0, kMaxFrameSeconds);
}

#ifdef __EMSCRIPTEN__
namespace {
Game* pageGame = nullptr;
}

/// For the page's scripts (its browser test among them): the object at `path` of the running
/// scene, see Game::describe.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quorvaneDescribe(const char* path) {
    static std::string answer;
    answer = pageGame ? pageGame->describe(path) : std::string("null");
    return answer.c_str();
}
#endif

int runGame(const Options& options) {
#ifdef __EMSCRIPTEN__
    // The page goes on calling frames after main has returned, so the game and its options live
    // for as long as the page does.
    static const Options kept = options;
    pageGame = new Game(kept);
    return pageGame->run();
#else
    return Game(options).run();
#endif
}

int runFromCommandLine(std::span<const std::string> args) {
    const ParsedOptions parsed = parseOptions(args);
    if (!parsed.options) {
        printError(parsed.error);
        return 2;
    }
    if (parsed.options->help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    return runGame(*parsed.options);
}

}  // namespace app
