/*
 * Runs the frame loop and owns the current scene. Each frame advances the clocks, runs as many
 * fixed physics steps as the scaled time has earned, calls the frame hooks, sequences and tweens,
 * and ends by removing destroyed objects and taking up scene loads. A load has two phases: a
 * source prepares a blueprint, possibly on another thread, and replaceScene then builds it on the
 * calling thread in place of the old scene. Content errors from these loads are logged and kept as
 * the last load error.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/core/Audio.h"
#include "platform/core/ContentError.h"
#include "platform/core/Haptics.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Quality.h"
#include "platform/core/Scene.h"
#include "platform/core/Threads.h"

namespace platform {

namespace {
// 60 frames of 1/60 s must make exactly 50 steps of 0.02 s, though neither is exact in binary.
constexpr double kStepEpsilon = 1e-9;
}  // namespace

Engine::Engine()
    : input_(std::make_unique<Input>()),
      audio_(std::make_unique<AudioMixer>()),
      quality_(std::make_unique<QualitySettings>()),
      haptics_(std::make_unique<Haptics>()),
      scene_(std::make_unique<Scene>(*this, time_, *audio_, "", -1)) {}

Engine::~Engine() {
    // The worker reads a source reached through scenes_, so it must finish before the members go.
    // A future whose result was taken is no longer valid and must not be waited on.
    if (backgroundLoad_ && backgroundLoad_->pending_.valid()) backgroundLoad_->pending_.wait();
    // The scene was given the clock and the mixer, so it is destroyed while both still exist.
    scene_.reset();
}

const std::string& Engine::activeSceneName() const {
    return scene_->name();
}
int Engine::activeSceneBuildIndex() const {
    return scene_->buildIndex();
}

void Engine::frame(double realSeconds) {
    // A clock that stepped back, or no number at all, moves nothing.
    if (!std::isfinite(realSeconds) || realSeconds < 0.0) realSeconds = 0.0;
    time_.realFrameSeconds = static_cast<float>(realSeconds);
    // Scaled time drives hooks and physics; at a time scale of 0 frames still run, but with no
    // time passing.
    time_.frameSeconds = static_cast<float>(realSeconds * time_.timeScale);
    time_.realTime += realSeconds;
    time_.time += realSeconds * time_.timeScale;
    ++time_.frameCount;

    Scene& scene = *scene_;
    scene.forEachSystem([](SceneSystem& s) { s.frameBegins(); });  // 1
    input_->clearEvents();
    scene.runPendingStarts();                        // 2
    runPhysicsSteps(realSeconds * time_.timeScale);  // 3
    // Physics steps may have made or switched on components; they get onSceneStart before their
    // first onFrame.
    scene.runPendingStarts();                        // 4
    const float dt = time_.frameSeconds;
    scene.forEachRunning("onFrame", [dt](Component& c) { c.onFrame(dt); });
    scene.sequences().resumeDue();                                                 // 5
    scene.tweens().advance();                                                      // 6
    scene.forEachRunning("onAfterFrame", [](Component& c) { c.onAfterFrame(); });  // 7
    scene.forEachSystem([](SceneSystem& s) { s.frameEnds(); });                    // 8
    // Real time, so sound goes on while the game's time is slowed or stopped.
    audio_->advance(time_.realFrameSeconds);
    finishFrame();  // 9
}

void Engine::runPhysicsSteps(double scaledSeconds) {
    Scene& scene = *scene_;
    const double step = time_.stepSeconds;
    // A step of zero or less would keep the loop below from ending and spoil the division after
    // it.
    if (step <= 0.0) return;
    // Time left over carries to the next frame. With steps of 0.02 s and frames of 1/60 s, the
    // first frame runs no step, and the second reaches 0.0333, runs one and keeps 0.0133.
    stepAccumulator_ += scaledSeconds;
    int steps = 0;
    while (stepAccumulator_ + kStepEpsilon >= step) {
        // With a limit of 3 and 0.1 s waiting at 0.02 s a step, three steps run and the remaining
        // 0.04 s is dropped.
        if (steps == time_.maxStepsPerFrame) {
            stepAccumulator_ = 0.0;  // too far behind: drop the rest rather than spiral
            break;
        }
        stepAccumulator_ -= step;
        ++steps;
        ++time_.physicsStepCount;
        const float dt = time_.stepSeconds;
        scene.forEachSystem([](SceneSystem& s) { s.stepBegins(); });
        // Repeated in each step, so that a component made in the step before is started before its
        // first onPhysicsStep.
        scene.runPendingStarts();
        scene.forEachSystem([](SceneSystem& s) { s.updatesBegin(); });
        scene.forEachRunning("onPhysicsStep", [dt](Component& c) { c.onPhysicsStep(dt); });
        scene.forEachSystem([dt](SceneSystem& s) { s.worldSteps(dt); });
        scene.forEachSystem([](SceneSystem& s) { s.stepEnds(); });
    }
    // The tolerance can let a step take slightly more than had gathered, leaving a tiny negative
    // rest.
    if (stepAccumulator_ < 0.0) stepAccumulator_ = 0.0;
    // How far time has moved towards the next step: 0.005 s left of 0.02 gives 0.25.
    time_.stepFraction = static_cast<float>(std::clamp(stepAccumulator_ / step, 0.0, 1.0));
}

void Engine::finishFrame() {
    scene_->removeDestroyed();
    // Polled before the requested load, so if both are ready in one frame, the requested scene is
    // the one that stays.
    pollBackgroundLoad();
    if (requestedLoad_) {
        int index = *requestedLoad_;
        // Cleared before loading, so a failed load is not tried again each frame, and a request
        // made while the new scene is being built is kept for the next one.
        requestedLoad_.reset();
        try {
            // If this throws, the current scene has not been touched.
            auto blueprint = scenes_.sourceAt(index).prepare();
            replaceScene(scenes_.nameAt(index), index, *blueprint);
        } catch (const std::exception& e) {
            lastLoadError_ = e.what();
            Log::error("Could not load scene \"" + scenes_.nameAt(index) + "\": " + e.what());
        }
    }
}

void Engine::replaceScene(const std::string& name, int buildIndex, const SceneBlueprint& blueprint) {
    // The old scene goes first, whole: its objects are destroyed before the new ones are created.
    scene_.reset();
    // There is no scene during this call, so the listener must not ask the engine for the active
    // scene's name or index.
    if (sceneChangeListener_) sceneChangeListener_();
    // Time gathered under the old scene must not give the new one an early step.
    stepAccumulator_ = 0.0;
    time_.stepFraction = 0.0f;
    scene_ = std::make_unique<Scene>(*this, time_, *audio_, name, buildIndex);
    try {
        scene_->load([&](Scene& s) { blueprint.build(s); });
    } catch (...) {
        // Swaps the half-built scene for an empty one of the same name, so that the engine still
        // has a scene to run. The caller records the error.
        scene_ = std::make_unique<Scene>(*this, time_, *audio_, name, buildIndex);
        throw;
    }
    lastLoadError_.reset();
}

void Engine::loadScene(std::string_view name) {
    if (auto index = scenes_.indexOf(name)) {
        // Only notes the index; the load happens in finishFrame, once the frame's hooks have run.
        // A later request in the same frame replaces this one.
        requestedLoad_ = *index;
    } else {
        Log::error("No scene named \"" + std::string(name) + "\" in the scene list");
    }
}

void Engine::loadScene(int buildIndex) {
    if (buildIndex >= 0 && buildIndex < scenes_.size()) {
        requestedLoad_ = buildIndex;
    } else {
        Log::error("No scene at build index " + std::to_string(buildIndex));
    }
}

bool Engine::loadSceneNow(std::string_view name) {
    auto index = scenes_.indexOf(name);
    if (!index) {
        lastLoadError_ = "no scene named \"" + std::string(name) + "\" in the scene list";
        Log::error("Could not load scene: " + *lastLoadError_);
        return false;
    }
    // Prepare first, so that bad content leaves the current scene standing.
    std::shared_ptr<const SceneBlueprint> blueprint;
    try {
        blueprint = scenes_.sourceAt(*index).prepare();
    } catch (const std::exception& e) {
        lastLoadError_ = e.what();
        Log::error("Could not load scene \"" + std::string(name) + "\": " + e.what());
        return false;
    }
    // From here the old scene is given up: a failure while building leaves the empty scene made by
    // replaceScene.
    try {
        replaceScene(scenes_.nameAt(*index), *index, *blueprint);
    } catch (const std::exception& e) {
        lastLoadError_ = e.what();
        Log::error("Could not load scene \"" + std::string(name) + "\": " + e.what());
        return false;
    }
    return true;
}

std::shared_ptr<AsyncLoad> Engine::loadSceneInBackground(std::string_view name) {
    auto load = std::make_shared<AsyncLoad>();
    load->name_ = std::string(name);
    auto index = scenes_.indexOf(name);
    if (!index) {
        load->failed_ = true;
        Log::error("Could not load scene: no scene named \"" + std::string(name) + "\" in the scene list");
        return load;
    }
    load->buildIndex_ = *index;
    // The task keeps this pointer, so the source must stay in place until the future has finished.
    const SceneSource* source = &scenes_.sourceAt(*index);
    // A build without threads (the browser) reads the scene on the main thread when it is polled.
    const bool onThisThread = source->preparesInstantly() || loadsInStep || !kHasThreads;
    load->pending_ = std::async(onThisThread ? std::launch::deferred : std::launch::async,
                                [source] { return source->prepare(); });
    // Only one background load is followed. The earlier one is waited for and then no longer
    // polled.
    if (backgroundLoad_ && backgroundLoad_->pending_.valid()) backgroundLoad_->pending_.wait();
    backgroundLoad_ = load;
    // A deferred load is prepared within this call, so it has its blueprint or has failed by the
    // time the caller gets it.
    pollBackgroundLoad();
    return load;
}

void Engine::pollBackgroundLoad() {
    if (!backgroundLoad_) return;
    AsyncLoad& load = *backgroundLoad_;
    // A deferred future reports its own status, not a timeout, so get() then runs prepare() on
    // this thread.
    if (load.pending_.valid() &&
        load.pending_.wait_for(std::chrono::seconds(0)) != std::future_status::timeout) {
        try {
            // get() leaves the future invalid, so this block takes the result once, even if
            // activation is held for many frames.
            load.blueprint_ = load.pending_.get();
            // Prepared but not yet shown; progress reaches 1 only after the scene has been
            // replaced.
            load.progress_ = 0.9f;
        } catch (const std::exception& e) {
            load.failed_ = true;
            lastLoadError_ = e.what();
            Log::error("Could not load scene \"" + load.name_ + "\": " + e.what());
            // This may free the load that `load` refers to, so nothing may use it afterwards.
            backgroundLoad_.reset();
            return;
        }
    }
    if (load.blueprint_ && !load.activationHeld) {
        auto keep = backgroundLoad_;  // the load outlives the scene that asked for it
        // Cleared before the build, so a background load that the new scene starts while being
        // built is not wiped out.
        backgroundLoad_.reset();
        try {
            replaceScene(keep->name_, keep->buildIndex_, *keep->blueprint_);
            keep->progress_ = 1.0f;
            keep->done_ = true;
        } catch (const std::exception& e) {
            keep->failed_ = true;
            lastLoadError_ = e.what();
            Log::error("Could not load scene \"" + keep->name_ + "\": " + e.what());
        }
    }
}

// Builds a scene straight from a function, with no scene list or blueprint. An exception from
// `build` passes to the caller, and a load requested earlier stays pending.
Scene& Engine::startScene(std::string name, const std::function<void(Scene&)>& build, int buildIndex) {
    scene_.reset();
    if (sceneChangeListener_) sceneChangeListener_();
    stepAccumulator_ = 0.0;
    time_.stepFraction = 0.0f;
    scene_ = std::make_unique<Scene>(*this, time_, *audio_, std::move(name), buildIndex);
    scene_->load(build);
    return *scene_;
}

}  // namespace platform
