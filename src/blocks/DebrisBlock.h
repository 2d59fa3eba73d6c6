#pragma once
// On the player's ship: a dashing ship smashes debris blocks ("debrisBlock"), and during a speed
// boost the ship smashes anything damageable it touches, enemy ships and other blocks included.
#include "platform/core/SceneObject.h"

namespace game {

class DebrisBlock : public platform::Component {
  public:
    QUORVANE_COMPONENT(DebrisBlock)

    void onTriggerContact(platform::Collider* other) override;
};

}  // namespace game
