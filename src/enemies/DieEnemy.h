#pragma once
// The death handler of an enemy ship: the ship stops flying, vanishes and stops colliding but stays
// in the scene (the wave system counts it by its Health), scores 20, plays "die", scatters its drops
// and shakes the camera. Touching anything on one of `layerMask`'s layers kills the ship outright.
#include "platform/core/Layers.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "shared/Damage.h"

namespace game {

class DieEnemy : public platform::Component, public IDie {
  public:
    QUORVANE_COMPONENT(DieEnemy)

    /// Points a kill adds to the level's score.
    static constexpr int kScore = 20;
    /// The camera shake of a kill: amplitude gain and seconds.
    static constexpr float kShakeAmplitude = 2.0f;
    static constexpr float kShakeTime = 0.2f;

    platform::LayerMask layerMask;  ///< touching a collider on one of these layers kills the ship

    void fields(platform::FieldVisitor& f) override;
    /// The layer kill: 100 damage to the ship itself when `other` exists and is on a layer of `layerMask`.
    void onTriggerContact(platform::Collider* other) override;
    /// Called once by the ship's Health when its hit points reach 0.
    void DieInGame() override;

    /// True when the bit of `obj`'s layer is set in `layerMask`.
    static bool IsOnLayer(const platform::SceneObject& obj, platform::LayerMask layerMask);
};

}  // namespace game
