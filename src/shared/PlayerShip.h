#pragma once
// The player's ship of the running level, for the components that chase or read it (enemies
// among them). The level start-up sets it when it spawns the ship.
#include "platform/core/SceneObject.h"

namespace game {

struct PlayerShip {
    /// The ship of the most recent level start; none once its scene is gone.
    static platform::ObjectRef current;
};

}  // namespace game
