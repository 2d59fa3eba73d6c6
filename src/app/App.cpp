#include "app/App.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/InputMapper.h"
#include "app/Shell.h"
#include "app/draw/Canvas.h"
#include "app/draw/Drawer.h"
#include "app/draw/Libraries.h"
#include "app/draw/TextCache.h"
#include "app/sound/AudioDevice.h"
#include "app/sound/SoundPlayer.h"
#include "app/sound/SoundSynth.h"
#include "autoplay/RunFiles.h"
#include "platform/core/Audio.h"
#include "platform/core/ComponentTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Haptics.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Threads.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiRect.h"
#include "save/SerializationManager.h"

namespace app {

bool SdlSession::start(bool headless, std::string& error) {
    // A touch is a finger and a click is the mouse: neither may pose as the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Headless, nothing of SDL's needs starting: surfaces, the software renderer, the clock and the
    // data folder work without it, and SDL_Init, even of no subsystem, connects to D-Bus (which
    // maps systemd's libraries and their compressors).
    if (headless) return true;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        error = std::string("could not start SDL: ") + SDL_GetError();
        return false;
    }
    sdl_ = true;
    // Without a display SDL falls back to drawing nowhere: a window run would play unseen and
    // never end. Only a driver asked for by name may do that.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool drawsNowhere =
        driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (drawsNowhere && !std::getenv("SDL_VIDEODRIVER")) {
        error =
            "no display to open a window on (is DISPLAY set, and is its server running?); "
            "--headless runs without one";
        return false;
    }
    return true;
}

bool SdlSession::startText(std::string& error) {
    const TextLibrary* ttf = loadTextLibrary(error);
    if (ttf && ttf->init() != 0) {
        error = std::string("SDL2_ttf did not start (") + SDL_GetError() + ")";
        return false;
    }
    ttf_ = ttf;
    return ttf_ != nullptr;
}

SdlSession::~SdlSession() {
    if (ttf_) ttf_->quit();
    if (sdl_) SDL_Quit();
}

Shell::Shell(const Options& options) : options_(options) {}

Shell::~Shell() = default;

RunPlan Shell::planFor(const Options& options, bool& failed) {
    RunPlan plan;
    plan.headless = options.headless;
    plan.scene = options.scene;
    plan.frames = options.frames;
    plan.seed = options.seed;
    plan.autopilot = options.autopilot;
    plan.humanPilot = options.humanPilot;
    plan.record = options.record;
    plan.replay = options.replay;
    plan.report = options.report;
    for (const Options::Tap& tap : options.taps) plan.taps.push_back({tap.frame, tap.x, tap.y});
    // A plain headless run makes a few frames; replays, reports and the autopilot run to their end.
    if (options.headless && !options.frames && !options.replay && !options.report && !options.autopilot)
        plan.frames = kDefaultHeadlessFrames;
    // The saves go to --data-dir, else the player's own folder; a replay without --data-dir gets a
    // new temporary folder from the run, so that it never touches the player's progress.
    plan.dataFolder = options.dataDir;
    if (!plan.dataFolder && !options.replay) {
        plan.dataFolder = defaultDataFolder();
        if (!plan.dataFolder) {
            printError(std::string("no per-user data folder (") + SDL_GetError() + "); pass --data-dir DIR");
            failed = true;
        }
    }
    return plan;
}

std::optional<int> Shell::start() {
    bool failed = false;
    run_ = std::make_unique<GameRun>(planFor(options_, failed));
    if (failed) return 1;
    if (options_.screenshot) {
        if (auto why = whyNotWritable(*options_.screenshot)) {
            printError("cannot write the screenshot \"" + *options_.screenshot + "\": " + *why);
            return 1;
        }
    }
    if (!run_->prepare()) return 1;
    // The clips are made by the sound code: the content's clip names are checked against them.
    registerClipNames(platform::ComponentTypes::global());
    platform::Engine& engine = run_->engine();
    addSynthesizedClips(engine.audio());

    std::string error;
    if (!sdl_.start(options_.headless, error)) {
        printError(error);
        return 1;
    }
    if (!openCanvas()) return 1;
    startFontSearch();
    if (!options_.headless) openSound();
    input_ = std::make_unique<InputMapper>(engine);
    if (const auto& a = options_.safeArea)
        InputMapper::setSafeArea({a->left, a->top, a->right, a->bottom}, InputMapper::InsetUnits::Pixels);
    updateScreenSize();
    if (!run_->start()) return 1;
    openText();
    if (canvas_) drawer_ = std::make_unique<Drawer>(*canvas_, text_.get());
    lastTick_ = SDL_GetPerformanceCounter();
    return std::nullopt;
}

bool Shell::openCanvas() {
    if (!drawsFrames()) return true;
    std::string error;
    int width = options_.width.value_or(kStartWidth);
    int height = options_.height.value_or(kStartHeight);
    // A replay draws on the screen its run had, so that its UI fills the frame as it did.
    if (auto screen = run_->replayedScreen()) {
        width = static_cast<int>(screen->x);
        height = static_cast<int>(screen->y);
    }
    if (options_.headless) {
        canvas_ = Canvas::openOffscreen(width, height, error);
    } else {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        canvas_ = Canvas::openWindow("Quorvane", width, height, error);
        if (!canvas_) error += " (no display? --headless runs without one)";
    }
    if (!canvas_) printError(error);
    return canvas_ != nullptr;
}

void Shell::startFontSearch() {
    if (!drawsFrames()) return;
    fontSearch_ = std::async(platform::kHasThreads ? std::launch::async : std::launch::deferred, [this] {
        FontSearch search;
        if (sdl_.startText(search.problem)) {
            search.file = findFontFile();
            if (!search.file) search.problem = "no font found (install fonts-dejavu-core)";
        }
        // A library that would not load left SDL's message in this thread's own storage, which SDL
        // frees only for threads it made.
        if (platform::kHasThreads) SDL_TLSCleanup();
        return search;
    });
}

void Shell::openText() {
    if (!fontSearch_.valid()) return;
    const FontSearch search = fontSearch_.get();
    if (search.file)
        text_ = std::make_unique<TextCache>(canvas_->renderer(), *search.file);
    else
        platform::Log::warning("Text is not drawn: " + search.problem);
}

void Shell::openSound() {
    audio_ = std::make_unique<AudioDevice>();
    if (!audio_->open()) return;
    sound_ = std::make_unique<SoundPlayer>(*audio_);
    // Made while the first scene loads and after, the music first: a screen starts its music at
    // once, its sounds later.
    std::vector<std::string_view> clips(musicNames().begin(), musicNames().end());
    clips.insert(clips.end(), soundEffectNames().begin(), soundEffectNames().end());
    sound_->prepareInBackground(run_->engine().audio(), clips);
}

void Shell::updateScreenSize() {
    if (canvas_)
        input_->setScreen(canvas_->width(), canvas_->height(), canvas_->pixelsPerWindowUnit());
    else  // the size the offscreen canvas would have
        input_->setScreen(options_.width.value_or(kStartWidth), options_.height.value_or(kStartHeight),
                          Vec2(1.0f));
}

bool Shell::step() {
    handleEvents();
    if (running_ && suspended_ && !options_.frames) {
        if (sleepsWhileSuspended) SDL_WaitEventTimeout(nullptr, 100);  // sleep until something happens
    } else if (running_) {
        runFrame();
    }
    return running_;
}

void Shell::runFrame() {
    const Uint64 now = SDL_GetPerformanceCounter();
    const double elapsed =
        static_cast<double>(now - lastTick_) / static_cast<double>(SDL_GetPerformanceFrequency());
    lastTick_ = now;
    // A replay's log gives the screen size; otherwise the window's size holds.
    if (!run_->replaying()) updateScreenSize();
    run_->frame(elapsed, input_->showsTurnNotice());  // upright, the game waits for the phone to turn back
    platform::Engine& engine = run_->engine();
    if (const auto pulse = engine.haptics().take()) input_->rumble(*pulse);
    if (sound_) sound_->sync(engine.audio());
    // Headless, a frame is drawn only to be written: nobody sees the others.
    const bool last = run_->framesRun() == run_->lastFrameNumber();
    if (!options_.headless || (last && options_.screenshot)) drawer_->draw(engine);
    if (last) writeScreenshot();
    if (canvas_) canvas_->present();
    if (engine.activeSceneName() != shownScene_) {
        shownScene_ = engine.activeSceneName();
        if (onSceneShown) onSceneShown(shownScene_);
    }
    if (run_->ended()) running_ = false;
}

int Shell::end() {
    // A window closed early still leaves its last frame behind when a screenshot was asked for.
    const int frames = run_->framesRun();
    if (options_.screenshot && frames > 0 && frames != run_->lastFrameNumber()) {
        if (options_.headless) drawer_->draw(run_->engine());
        writeScreenshot();
    }
    const bool finished = run_->finish();
    return screenshotFailed_ || !finished ? 1 : 0;
}

std::string Shell::describe(std::string_view path) {
    platform::Scene& scene = run_->engine().activeScene();
    const platform::SceneObject* object = scene.find(path);
    if (!object) object = scene.findTagged(path);
    if (!object) return "null";
    const Vec2 page =
        scene.system<platform::UiSystem>().screenCenter(*object) / canvas_->pixelsPerWindowUnit();
    const platform::Vec3 world = object->position();
    int shownChildren = 0;
    for (std::size_t i = 0; i < object->childCount(); ++i)
        shownChildren += object->child(i).isActiveInScene();
    const platform::Button* button = object->findComponent<platform::Button>();
    // Where it is drawn and hit, in the page's CSS pixels: left, top, width, height.
    char rect[96] = "null";
    if (const auto* element = object->findComponent<platform::UiRect>()) {
        const platform::Rect r = scene.system<platform::UiSystem>().drawnScreenRect(*element);
        const Vec2 perUnit = canvas_->pixelsPerWindowUnit();
        std::snprintf(rect, sizeof rect, "[%.1f,%.1f,%.1f,%.1f]", r.min.x / perUnit.x, r.min.y / perUnit.y,
                      r.size.x / perUnit.x, r.size.y / perUnit.y);
    }
    char text[384];
    std::snprintf(
        text, sizeof text,
        R"({"shown":%s,"pageX":%.1f,"pageY":%.1f,"x":%.3f,"y":%.3f,"children":%d,"pressed":%s,"rect":%s})",
        object->isActiveInScene() ? "true" : "false", page.x, page.y, world.x, world.y, shownChildren,
        button && button->isPressed() ? "true" : "false", rect);
    return text;
}

void Shell::writeScreenshot() {
    if (!options_.screenshot) return;
    std::string error;
    const std::optional<std::string> png = canvas_->screenshotPng(error);
    if (!png || !writeWholeFile(*options_.screenshot, *png, error)) {
        printError("the screenshot was not written: " + error);
        screenshotFailed_ = true;
    }
}

void Shell::handleEvents() {
    if (options_.headless) return;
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

void Shell::handleWindowEvent(const SDL_WindowEvent& event) {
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

void Shell::letGoAndPause() {
    // A window being set up hides and shows itself before the first frame: nothing to pause yet.
    if (run_->framesRun() > 0)
        input_->suspend();
    else
        input_->releaseAll();
}

void Shell::setSuspended(bool suspended) {
    if (suspended == suspended_) return;
    suspended_ = suspended;
    if (suspended) letGoAndPause();
    if (sound_) sound_->setSuspended(suspended);
    // The time spent away never reaches the engine.
    lastTick_ = SDL_GetPerformanceCounter();
}

std::optional<std::string> defaultDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && (xdg[0] != '/')) ::unsetenv("XDG_DATA_HOME");
    char* pref = SDL_GetPrefPath("Quorvane", "Quorvane");
    if (!pref) return std::nullopt;
    std::string folder = pref;
    SDL_free(pref);
    return folder;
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
