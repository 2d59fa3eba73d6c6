#pragma once
// One gun. While its trigger is held it fires pooled projectiles at its fire rate on physics
// steps; on each frame it returns finished projectiles to the pool. The player's guns and the
// enemies' guns share the pool and the list of shots in flight.
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"
#include "ship/ProjectilePool.h"

namespace game {

class Shoot : public platform::Component {
  public:
    QUORVANE_COMPONENT(Shoot)

    /// Every projectile fired by any gun and not yet returned to the pool; emptied when a level's
    /// pool starts, never by a gun.
    /// Every shot fired by any gun and not yet returned: the pool's list (ProjectilePool::inFlight).
    static std::vector<Projectile>& activeProjectiles;

    int fireRate = 10;  ///< shots per second while held (before the physics-step rounding)
    /// The colour its shots are drawn in; fully transparent: the projectile's own. Enemies' guns
    /// fire in a warm colour of their own, so that a player tells the dangerous shots apart.
    platform::Color shotColor = platform::Color::clear();

    void fields(platform::FieldVisitor& f) override;
    void onSceneStart() override;
    void onPhysicsStep(float dt) override;
    void onFrame(float dt) override;

    /// Holds the trigger.
    void FireDown() { hasPressedFire_ = true; }
    /// Releases the trigger. The gun rearms itself while the trigger is up: once it has been up
    /// for one period of its fire rate, the next press fires on the next step, and no pattern of
    /// presses and releases makes it fire more often than its fire rate.
    void FireUp() { hasPressedFire_ = false; }
    /// Returns every finished projectile to the pool (every gun runs it on each frame; the first
    /// finds the work).
    void ReplaceProjectiles();

    bool hasPressedFire() const { return hasPressedFire_; }
    float timeCount() const { return timeCount_; }

  private:
    /// A due shot: the sound, a projectile from the pool if one is left, the timer back to 0.
    void fire();

    platform::ObjectRef shooter;
    float timeCount_ = 1.0f;
    bool hasPressedFire_ = false;
};

}  // namespace game
