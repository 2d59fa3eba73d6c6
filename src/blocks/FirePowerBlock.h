#pragma once
// The fire-power power-up on the player's ship: touching a fire-power block raises the fire rate
// of the ship's guns for a while; then each gun goes back to its own rate, so that every ship
// keeps its character (a shared lower rate would rewrite every gun of every ship for good).
#include <vector>

#include "blocks/StatusText.h"
#include "platform/core/SceneObject.h"
#include "ship/Shoot.h"

namespace game {

class FirePowerBlock : public platform::Component {
  public:
    QUORVANE_COMPONENT(FirePowerBlock)

    platform::ObjectRef shooters;  ///< the object whose guns (its own and its children's) are boosted
    int maxFireRate = 20;          ///< fire rate of every gun during a boost (a faster gun keeps its own)
    int minFireRate = 10;  ///< the lowest rate a gun goes back to after a boost; it keeps a higher own rate
    float time = 5.0f;     ///< seconds a boost lasts
    platform::Handle<StatusText> statusTextScript;  ///< the level's status text; set at level start

    void fields(platform::FieldVisitor& f) override;
    /// Takes the guns of `shooters` that are active now.
    void onSceneStart() override;
    void onTriggerContact(platform::Collider* other) override;

    /// The boost: every gun at maxFireRate, "FIREPOWER +", `time` seconds, then each gun back at
    /// the rate it had when the ship started (at least minFireRate).
    platform::Sequence PowerUp();

    /// The guns a boost changes.
    const std::vector<platform::Handle<Shoot>>& shootInstances() const { return shootInstances_; }

  private:
    void setBoosted(bool boosted);

    std::vector<platform::Handle<Shoot>> shootInstances_;
    std::vector<int> ownFireRates_;  ///< each gun's rate when the ship started, in the same order
};

}  // namespace game
