#pragma once
// The heart power-up on the player's ship: touching a heart block restores hit points.
#include "blocks/StatusText.h"
#include "platform/core/SceneObject.h"
#include "shared/Health.h"

namespace game {

class HeartBlock : public platform::Component {
  public:
    QUORVANE_COMPONENT(HeartBlock)

    /// Hit points one heart restores (the total stays within the cap).
    static constexpr int kHealAmount = 30;

    platform::Handle<StatusText> statusTextScript;  ///< the level's status text; set at level start
    platform::Handle<Health> healthInstance;        ///< the ship's own Health, found at scene start

    void onSceneStart() override;
    void onTriggerContact(platform::Collider* other) override;

    /// Shows "HEALTH +" and adds kHealAmount hit points to the ship.
    void PowerUp();
};

}  // namespace game
