#pragma once
// Small helpers for the UI tests: elements placed by their centre on a 1920 x 1080 screen laid out
// at the same reference resolution (one UI unit per pixel, y up), and pointer presses on them.
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiRect.h"
#include "support/TestGame.h"

namespace ui_test {

using platform::SceneObject;
using platform::Vec2;

/// An element of `size` UI units centred at `center`, measured from the parent's bottom left.
inline SceneObject& element(platform::Scene& scene, std::string name, Vec2 center, Vec2 size,
                            SceneObject* parent = nullptr) {
    SceneObject& o = scene.createObject(std::move(name), parent);
    auto& rect = o.addComponent<platform::UiRect>();
    rect.anchorMin = rect.anchorMax = Vec2(0.0f);
    rect.offset = center;
    rect.size = size;
    return o;
}

/// Screen pixels of a canvas point (y up) on the 1920 x 1080 test screen.
inline Vec2 screenAt(Vec2 canvas) {
    return Vec2(canvas.x, 1080.0f - canvas.y);
}

/// Presses pointer `id` on the centre of `target`, then runs a frame.
inline void press(testing_support::TestGame& game, int id, const SceneObject& target) {
    game.engine.input().pointerDown(id, game.scene().system<platform::UiSystem>().screenCenter(target));
    game.frames(1);
}

/// Releases pointer `id` where it was pressed on `target`, then runs a frame.
inline void release(testing_support::TestGame& game, int id, const SceneObject& target) {
    game.engine.input().pointerUp(id, game.scene().system<platform::UiSystem>().screenCenter(target));
    game.frames(1);
}

inline void tap(testing_support::TestGame& game, const SceneObject& target) {
    game.engine.input().pointerDown(0, game.scene().system<platform::UiSystem>().screenCenter(target));
    game.engine.input().pointerUp(0, game.scene().system<platform::UiSystem>().screenCenter(target));
    game.frames(1);
}

}  // namespace ui_test
