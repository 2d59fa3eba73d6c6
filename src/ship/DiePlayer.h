#pragma once
// The player ship's death: the ship stops, the lose panel shows and the view shakes. The ship is
// also killed outright by touching an object of a deadly layer, unless it is dashing or boosting.
#include "platform/core/Layers.h"
#include "platform/core/SceneObject.h"
#include "shared/Damage.h"

namespace game {

class DiePlayer : public platform::Component, public IDie {
  public:
    QUORVANE_COMPONENT(DiePlayer)

    platform::ObjectRef loseScreen;  ///< the lose panel; set at level start
    platform::LayerMask layerMask;   ///< layers whose touch kills the ship outright

    void fields(platform::FieldVisitor& f) override;

    /// Stops and silences the ship's motion, plays "die", shows the lose panel, shakes the view.
    void DieInGame() override;
    void onTriggerContact(platform::Collider* other) override;

  private:
    bool isSpared() const;
};

}  // namespace game
