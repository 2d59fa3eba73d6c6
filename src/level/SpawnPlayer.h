#pragma once
// The level start-up. For now it only holds the ship spawned by the latest level start, which every
// enemy ship reads when it starts; spawning and wiring the ship come with the level start-up itself.
#include "platform/Component.h"

namespace game {

class SpawnPlayer : public platform::Component {
  public:
    QUORVANE_COMPONENT(SpawnPlayer)

    /// The ship created by the most recent level start; none before one and once its scene is gone.
    static platform::ObjectRef player;
};

}  // namespace game
