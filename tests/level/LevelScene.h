#pragma once
// A shipped level scene, loaded from content/ with the game's scene list and played headless,
// with short tones standing in for the music and the sounds the panels ask for, and helpers
// to press its controls the way a player does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "platform/core/Audio.h"
#include "platform/core/Input.h"
#include "platform/ui/Ui.h"
#include "support/ShippedContent.h"
#include "support/TestGame.h"

namespace level_test {

inline platform::ClipRef tone(const std::string& name, double seconds) {
    auto clip = std::make_shared<platform::SoundClip>();
    clip->name = name;
    clip->sampleRate = 1000;
    clip->samples.assign(static_cast<std::size_t>(seconds * 1000), 0.25f);
    return clip;
}

struct LevelScene {
    testing_support::TestGame game;

    LevelScene() {
        testing_support::useShippedScenes(game);
        game.engine.audio().addClip(tone("level music", 60.0));
        for (const char* sound : {"win", "lose", "uiButtonClick", "die"})
            game.engine.audio().addClip(tone(sound, 1.0));
    }

    /// Loads `scene` now and runs its first frame.
    void open(const std::string& scene) {
        ASSERT_TRUE(game.engine.loadSceneNow(scene)) << game.engine.lastLoadError().value_or("");
        game.frames(1);
    }
    platform::Scene& scene() { return game.scene(); }

    /// Runs frames until the running scene has been replaced by a load (a background load takes
    /// real time on its worker thread, so the frames wait for it). False after 20 s of frames.
    bool untilReplaced() {
        const platform::ObjectRef old = &scene().root(0);
        return game.framesUntil([&] { return !old; }, 20.0);
    }
    platform::SceneObject& object(const std::string& path) {
        platform::SceneObject* found = scene().find(path);
        if (!found) ADD_FAILURE() << "no object " << path;
        return *found;
    }
    template <class T>
    T& get(const std::string& path) {
        return *object(path).findComponent<T>();
    }

    /// A tap at the centre of the object at `path`, as a finger makes it, then one frame.
    void tap(const std::string& path) {
        const platform::Vec2 at = scene().system<platform::UiSystem>().screenCenter(object(path));
        game.engine.input().pointerDown(1, at);
        game.engine.input().pointerUp(1, at);
        game.frames(1);
    }
    /// A key or button going down and up, then one frame. Escape and Start arrive as `pause` where
    /// something in the scene takes it, else as `back`, as the front end sends them.
    void key(platform::InputAction action) {
        game.engine.input().actionDown(action);
        game.engine.input().actionUp(action);
        game.frames(1);
    }
    void escape() {
        key(scene().system<platform::UiSystem>().wouldTakeAction(platform::InputAction::Pause)
                ? platform::InputAction::Pause
                : platform::InputAction::Back);
    }
};

}  // namespace level_test
