#include "run/GameRun.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

#include "autoplay/Autopilot.h"
#include "autoplay/DemoScene.h"
#include "autoplay/HumanPilot.h"
#include "autoplay/RunFiles.h"
#include "autoplay/RunReport.h"
#include "game/GameComponents.h"
#include "menus/Settings.h"
#include "platform/content/EngineComponents.h"
#include "platform/content/SceneListFile.h"
#include "platform/core/AppInfo.h"
#include "platform/core/ComponentTypes.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "save/PurchaseShipsManager.h"
#include "save/SerializationManager.h"

namespace app {

namespace {

/// A new empty folder for a replay's save files.
std::optional<std::string> makeReplayFolder() {
    std::error_code error;
    const auto base = std::filesystem::temp_directory_path(error);
    std::random_device entropy;
    for (int attempt = 0; !error && attempt < 1000; ++attempt) {
        const auto folder = base / ("quorvane-replay-" + std::to_string(entropy() % 1000000007u) + "-" +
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

bool isCompleteContent(const std::filesystem::path& root) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(root / "scenes.json", ignored) &&
           std::filesystem::is_directory(root / "scenes", ignored) &&
           std::filesystem::is_directory(root / "templates", ignored);
}

}  // namespace

void printError(const std::string& message) {
    std::fprintf(stderr, "quorvane: %s\n", message.c_str());
}

std::optional<std::filesystem::path> findContentRoot() {
    if (isCompleteContent("content")) return std::filesystem::path("content");
#ifdef QUORVANE_SOURCE_DIR
    const std::filesystem::path built = std::filesystem::path(QUORVANE_SOURCE_DIR) / "content";
    if (isCompleteContent(built)) return built;
#endif
    return std::nullopt;
}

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

GameRun::GameRun(RunPlan plan) : plan_(std::move(plan)) {}

GameRun::~GameRun() {
    if (writesInBackground_)
        game::SerializationManager::setWriteMode(game::SerializationManager::WriteMode::Immediate);
}

bool GameRun::prepare() {
    if (!prepareDataFolder()) return false;
    // The files the run writes at its end are checked now, not after the whole run has played.
    if (plan_.record) {
        if (auto why = whyNotWritable(*plan_.record)) {
            printError("cannot record into \"" + *plan_.record + "\": " + *why);
            return false;
        }
    }
    seed_ = plan_.seed
                ? *plan_.seed
                : static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    startScene_ = plan_.scene;
    if (plan_.replay && !prepareReplay()) return false;
    if (plan_.record) {
        log_.seed = seed_;
        log_.scene = startScene_;
        log_.frameSeconds = kFixedFrameSeconds;
        log_.startFiles = readSaveFiles(dataFolder_);
        recorder_ = std::make_unique<InputRecorder>(log_);
    }
    if (plan_.autopilot)
        autopilot_ = plan_.humanPilot ? std::make_unique<HumanPilot>(seed_) : std::make_unique<Autopilot>();
    if (plan_.report) report_ = std::make_unique<RunReport>();
    // Measured and replayed runs must see each scene arrive on the same frame every time.
    engine_.loadsInStep = plan_.headless || plan_.record || plan_.replay || plan_.autopilot;
    platform::AppInfo::setPersistentDataPath(dataFolder_);
    // A level started from the command line flies the saved ship, as the level selection, which
    // loads the ship records on the way in, would have it.
    if (startScene_ && startScene_->starts_with("Level")) game::PurchaseShipsManager::LoadData();
    // Saves are written off the frame, and on disk before a new scene, when the app goes to the
    // background or loses focus, and at exit.
    game::SerializationManager::setWriteMode(game::SerializationManager::WriteMode::Background);
    writesInBackground_ = true;
    engine_.setSceneChangeListener([] { game::SerializationManager::flush(); });
    platform::Random::seed(seed_);
    platform::registerEngineComponents(platform::ComponentTypes::global());
    game::registerGameComponents(platform::ComponentTypes::global());
    registerDemoComponents(platform::ComponentTypes::global());
    return true;
}

bool GameRun::prepareDataFolder() {
    if (!plan_.dataFolder) {
        if (!plan_.replay) {
            printError("no data folder for the saves; pass --data-dir DIR");
            return false;
        }
        // A replay never touches the player's progress: a new temporary folder.
        auto folder = makeReplayFolder();
        if (!folder) return false;
        dataFolder_ = *folder;
        temporaryFolder_ = true;
        return true;
    }
    const std::string folder = *plan_.dataFolder;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder, error)) {
        printError("cannot use \"" + folder +
                   "\" as the data folder: " + (error ? error.message() : std::string("not a folder")));
        return false;
    }
    if (auto why = unwritable(folder)) {
        printError("cannot use \"" + folder + "\" as the data folder: nothing can be written there (" + *why +
                   "); pass --data-dir with a folder you can write to");
        return false;
    }
    warnOfASecondGame(folder);
    dataFolder_ = folder;
    return true;
}

bool GameRun::prepareReplay() {
    std::string error;
    auto log = InputLog::read(*plan_.replay, error);
    if (!log) {
        printError(error);
        return false;
    }
    if (!game::SerializationManager::isEmptyDataFolder(dataFolder_)) {
        printError("a replay starts from the save files it recorded: the data folder \"" + dataFolder_ +
                   "\" must be empty");
        return false;
    }
    if (!writeSaveFiles(dataFolder_, log->startFiles, error)) {
        printError(error);
        return false;
    }
    log_ = std::move(*log);
    seed_ = log_.seed;
    startScene_ = log_.scene;
    replayer_ = std::make_unique<InputReplayer>(log_);
    return true;
}

std::optional<platform::Vec2> GameRun::replayedScreen() const {
    if (!replayer_) return std::nullopt;
    return log_.firstScreen();
}

bool GameRun::start() {
    // A replay's first scene is laid out on the screen its run had from the start.
    if (auto screen = replayedScreen())
        engine_.input().setScreenSize(static_cast<int>(screen->x), static_cast<int>(screen->y));
    return loadContent();
}

bool GameRun::loadContent() {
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
    return engine_.loadSceneNow(start);
}

void GameRun::frame(double elapsedSeconds, bool timeHeld) {
    double seconds = fixedFrames() ? kFixedFrameSeconds : clampFrameSeconds(elapsedSeconds);
    if (replayer_) {
        seconds = replayer_->feed(framesRun_, engine_.input());
    } else {
        if (timeHeld) seconds = 0.0;
        feedScriptedTaps();
        if (autopilot_) autopilot_->beforeFrame(engine_);
        if (recorder_) recorder_->capture(framesRun_, seconds, engine_.input());
    }
    engine_.frame(seconds);
    ++framesRun_;
    if (report_) report_->afterFrame(engine_);
    if (autopilot_ && engine_.activeSceneName() == "End") ++endSceneFrames_;
}

void GameRun::feedScriptedTaps() {
    for (const RunPlan::Tap& tap : plan_.taps) {
        if (tap.frame != framesRun_ + 1) continue;
        // A pointer of its own, so a scripted tap never cuts into a held mouse button.
        constexpr int kScriptPointer = 1000;
        engine_.input().pointerDown(kScriptPointer, {tap.x, tap.y});
        engine_.input().pointerUp(kScriptPointer, {tap.x, tap.y});
    }
}

bool GameRun::ended() const {
    if (plan_.frames && framesRun_ >= *plan_.frames) return true;
    if (engine_.quitRequested()) return true;
    if (replayer_ && replayer_->finished(framesRun_)) return true;
    if (report_) {
        // A reported level run ends a second after the level does, or when it has gone on too long.
        if (report_->ended() && report_->secondsSinceEnd(engine_) > 1.0) return true;
        if (report_->result().playSeconds(engine_.time().time) > kLongestReportedPlay) return true;
    }
    // The autopilot's road ends in the End scene (with a frame limit, it plays on until that).
    if (autopilot_ && !plan_.frames && endSceneFrames_ > 300) return true;
    return false;
}

int GameRun::lastFrameNumber() const {
    if (plan_.frames) return *plan_.frames;
    if (replayer_) return log_.frames;
    return -1;
}

bool GameRun::finish() {
    bool ok = true;
    // What the run ended in is read from the saves on disk, as a replay of it will read them.
    if (recorder_ || replayer_) game::SerializationManager::flush();
    if (recorder_) {
        log_.endState = endStateChecksum(engine_, dataFolder_);
        std::string error;
        if (!log_.write(*plan_.record, error)) {
            printError(error);
            ok = false;
        }
    }
    if (replayer_ && log_.endState && framesRun_ == log_.frames) {
        const std::uint64_t now = endStateChecksum(engine_, dataFolder_);
        if (now != *log_.endState) {
            printError("the replay did not end in the state its run ended in: the log \"" + *plan_.replay +
                       "\" was changed, or the game has changed since it was recorded");
            ok = false;
        }
    }
    if (report_) {
        std::printf("%s\n",
                    report_->line(engine_, seed_, game::PurchaseShipsManager::equippedShipId()).c_str());
        std::fflush(stdout);
    }
    // Where the road went: a run that did not reach the End scene says where it stopped.
    if (autopilot_ && !report_)
        std::fprintf(stderr, "quorvane: the autopilot %s after %d frames\n",
                     engine_.activeSceneName() == "End" ? "reached the End scene"
                                                        : ("stopped in " + engine_.activeSceneName()).c_str(),
                     framesRun_);
    if (temporaryFolder_)
        std::fprintf(stderr, "quorvane: the replay's save files are in %s\n", dataFolder_.c_str());
    return ok;
}

}  // namespace app
