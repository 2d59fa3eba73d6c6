#pragma once
// Keeps an enemy ship near the field: once it strays farther than `fieldRadius` from the field's
// centre (the world origin) it turns back towards it, a little on every physics step, so that a
// wave's last wanderers always come back where the player can find them. It runs after the ship's
// own steering and only bends the heading; the steering still flies the ship.
#include "platform/core/SceneObject.h"

namespace game {

class DriftBack : public platform::Component {
  public:
    QUORVANE_COMPONENT(DriftBack)

    /// World units from the origin beyond which the ship turns back.
    float fieldRadius = 32.0f;
    /// How fast it turns back: the fraction of the turn made in one physics step is this times the
    /// step length, clamped to 0..1. Above the steering's own turn rate, so that the way back wins.
    float turnRate = 6.0f;

    void fields(platform::FieldVisitor& f) override;
    void onPhysicsStep(float dt) override;
};

}  // namespace game
