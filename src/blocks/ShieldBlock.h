#pragma once
// The shield power-up on the player's ship. Shields do nothing yet: the component is only carried
// by the ship templates.
#include "platform/core/SceneObject.h"

namespace game {

class ShieldBlock : public platform::Component {
  public:
    QUORVANE_COMPONENT(ShieldBlock)
};

}  // namespace game
