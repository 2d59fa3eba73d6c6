#pragma once
// On the player's ship: touching an explosive block ("boomBlock") sets it off.
#include "platform/core/SceneObject.h"

namespace game {

class BoomBlock : public platform::Component {
  public:
    QUORVANE_COMPONENT(BoomBlock)

    /// Plays "explosion" and deals the block 100 damage, which sets off its own explosion.
    void onTriggerContact(platform::Collider* other) override;
};

}  // namespace game
