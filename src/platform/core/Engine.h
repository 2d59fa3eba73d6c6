#pragma once
// The engine: the frame loop with fixed physics steps, time, the scene list and scene loading,
// and the engine-wide services (input, audio, quality presets, haptics). One frame runs, in order:
//   1. input becomes UI events and joystick state;
//   2. pending scene starts;
//   3. physics steps (each: pending starts, components' onPhysicsStep, world step, contacts;
//      the view notes what each step moved, for drawing between steps);
//   4. pending starts, components' onFrame;
//   5. timed sequences resume;
//   6. tweens advance;
//   7. components' onAfterFrame;
//   8. the follow camera moves, visibility hooks run;
//   9. destroyed objects are removed; a requested scene load happens.
// The front end then draws. Nothing here draws or plays sound.
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/SceneList.h"
#include "platform/core/Time.h"

namespace platform {

class Scene;
class Input;
class AudioMixer;
class QualitySettings;
class Haptics;

/// A scene loading in the background, its activation held until allowed.
class AsyncLoad {
  public:
    /// 0 until the scene is read; 0.9 once it is ready and waiting for activation; 1 when active.
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool failed() const { return failed_; }
    const std::string& sceneName() const { return name_; }
    /// While true, a ready scene waits; clear it to let the scene replace the current one.
    bool activationHeld = true;

  private:
    friend class Engine;
    std::string name_;
    int buildIndex_ = -1;
    std::future<std::shared_ptr<const SceneBlueprint>> pending_;
    std::shared_ptr<const SceneBlueprint> blueprint_;
    float progress_ = 0.0f;
    bool done_ = false;
    bool failed_ = false;
};

class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// Runs one frame of `realSeconds` (see the order above).
    void frame(double realSeconds);

    Time& time() { return time_; }
    const Time& time() const { return time_; }

    SceneList& scenes() { return scenes_; }
    /// The running scene (an empty one before the first load).
    Scene& activeScene() { return *scene_; }
    const std::string& activeSceneName() const;
    int activeSceneBuildIndex() const;

    /// Replaces the running scene at the end of this frame. An unknown name is logged and ignored.
    void loadScene(std::string_view name);
    void loadScene(int buildIndex);
    /// Loads now, outside a frame (start-up and tests). Returns false, with the error logged, when
    /// the scene is unknown or its content is bad; the current scene then stays.
    bool loadSceneNow(std::string_view name);
    /// Reads the scene on a worker thread; it replaces the running scene at the end of the first
    /// frame in which it is ready and its activation is allowed. A bad scene is logged, the
    /// current scene stays and the load reports failed().
    std::shared_ptr<AsyncLoad> loadSceneInBackground(std::string_view name);
    /// True: background loads are read on the main thread when first polled, so the frame on
    /// which a scene is ready never depends on the machine's speed (replays, measured runs).
    bool loadsInStep = false;

    /// Calls `listener` each time a scene is replaced, between the old scene's end and the new
    /// one's start (the front end writes pending saves there). Empty for none.
    void setSceneChangeListener(std::function<void()> listener) {
        sceneChangeListener_ = std::move(listener);
    }

    /// Asks the front end to end the game after this frame (the menu's quit button).
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    /// Replaces the running scene now with one built by `build` (tests and demos).
    Scene& startScene(std::string name, const std::function<void(Scene&)>& build, int buildIndex = -1);

    /// The content error of the last failed load, if any (the app exits non-zero on one at start).
    const std::optional<std::string>& lastLoadError() const { return lastLoadError_; }

    Input& input() { return *input_; }
    AudioMixer& audio() { return *audio_; }
    QualitySettings& quality() { return *quality_; }
    /// What the game asks the player's hands to feel; the front end plays it.
    Haptics& haptics() { return *haptics_; }

  private:
    void runPhysicsSteps(double scaledSeconds);
    void finishFrame();
    void replaceScene(const std::string& name, int buildIndex, const SceneBlueprint& blueprint);
    void pollBackgroundLoad();

    Time time_;
    double stepAccumulator_ = 0.0;
    SceneList scenes_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<AudioMixer> audio_;
    std::unique_ptr<QualitySettings> quality_;
    std::unique_ptr<Haptics> haptics_;
    std::unique_ptr<Scene> scene_;
    std::optional<int> requestedLoad_;
    std::shared_ptr<AsyncLoad> backgroundLoad_;
    std::optional<std::string> lastLoadError_;
    bool quitRequested_ = false;
    std::function<void()> sceneChangeListener_;
};

}  // namespace platform
