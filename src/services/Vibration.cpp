/*
 * Maps each kind of event to a fixed haptics request, reading the player's setting on every call
 * so that a change counts from the next pulse.
 */
#include "services/Vibration.h"

#include "platform/core/Engine.h"
#include "platform/core/Haptics.h"
#include "save/ControlsManager.h"

namespace game {

void vibrate(platform::Engine& engine, Buzz kind) {
    if (!ControlsManager::choices().vibration) return;
    switch (kind) {
        case Buzz::Hit:
            engine.haptics().request({0.6f, 0.08f});
            break;
        case Buzz::Dash:
            engine.haptics().request({0.3f, 0.04f});
            break;
        case Buzz::Death:
            engine.haptics().request({1.0f, 0.4f});
            break;
    }
}

}  // namespace game
