#pragma once
// The shipped "LevelSelection" scene driven as a player drives it: taps on objects, swipes across
// the screen and page keys, on a screen of a chosen size.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/content/SceneFile.h"
#include "platform/core/Input.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiControls.h"
#include "support/ShippedContent.h"
#include "support/TestGame.h"

namespace menus_test {

using platform::SceneObject;
using platform::Vec2;

struct SelectionScreen {
    testing_support::TestGame& game;

    /// Loads the scene list and starts "LevelSelection" on a `width` x `height` screen.
    void open(int width = 1920, int height = 1080) {
        game.engine.input().setScreenSize(width, height);
        testing_support::useShippedScenes(game);
        ASSERT_TRUE(game.engine.loadSceneNow("LevelSelection")) << game.engine.lastLoadError().value_or("");
        game.frames(1);
    }

    SceneObject& at(const std::string& path) {
        SceneObject* found = game.scene().find(path);
        if (!found) throw std::runtime_error("no object " + path);
        return *found;
    }
    template <class T>
    T& get(const std::string& path) {
        T* found = at(path).findComponent<T>();
        if (!found) throw std::runtime_error(path + " has no such component");
        return *found;
    }
    const std::string& text(const std::string& path) { return get<platform::Text>(path).text; }

    /// A tap on the centre of the object at `path`.
    void tap(const std::string& path) {
        const Vec2 where = game.scene().system<platform::UiSystem>().screenCenter(at(path));
        game.engine.input().pointerDown(0, where);
        game.engine.input().pointerUp(0, where);
        game.frames(1);
    }

    /// A finger pressed at the middle of the screen, moved `dx` pixels sideways in a few frames and
    /// lifted there (positive: to the right).
    void swipe(float dx, int steps = 4) {
        const auto& input = game.engine.input();
        const Vec2 from(static_cast<float>(input.screenWidth()) / 2,
                        static_cast<float>(input.screenHeight()) / 2);
        game.engine.input().pointerDown(1, from);
        game.frames(1);
        for (int i = 1; i <= steps; ++i) {
            game.engine.input().pointerMove(1, from + Vec2(dx * static_cast<float>(i) / steps, 0));
            game.frames(1);
        }
        game.engine.input().pointerUp(1, from + Vec2(dx, 0));
        game.frames(1);
    }

    /// Runs frames until `scene` is the active scene, for at most `gameSeconds` of game time. A scene
    /// loading in the background is read on a worker thread, so each frame also lets real time pass.
    bool waitForScene(const std::string& scene, double gameSeconds = 10.0) {
        return game.framesUntil([&] { return game.engine.activeSceneName() == scene; }, gameSeconds);
    }

    /// A key or gamepad button pressed and let go.
    void key(platform::InputAction action) {
        game.engine.input().actionDown(action);
        game.frames(1);
        game.engine.input().actionUp(action);
        game.frames(1);
    }
};

}  // namespace menus_test
