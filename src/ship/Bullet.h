#pragma once
// The behaviour of every projectile: it flies straight along its heading, times out, and on
// touching an object of its target layers shows a hit effect and deals damage. A finished
// projectile keeps flying until the next frame, when a gun returns it to the pool.
#include <optional>
#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Layers.h"
#include "platform/core/SceneObject.h"

namespace game {

class Bullet : public platform::Component {
  public:
    QUORVANE_COMPONENT(Bullet)

    float bulletSpeed = 1000.0f;          ///< the move per physics step is bulletSpeed × step length
    float time = 2.0f;                    ///< seconds of physics time a flight lasts
    int damageAmount = 10;                ///< damage dealt to what it hits
    bool isDone = false;                  ///< timed out or hit: to go back to the pool
    platform::LayerMask layerMask;        ///< the layers of the objects it hits
    platform::TemplateRef hitParticleGO;  ///< the hit effect, a particle system on its root

    void fields(platform::FieldVisitor& f) override;
    void onSceneStart() override;
    /// Each flight starts with its whole lifetime, however the last one ended.
    void onSwitchOn() override;
    void onPhysicsStep(float dt) override;
    void onTriggerContact(platform::Collider* other) override;
    void onEnterView() override { bulletIsOutOfView = false; }
    void onLeaveView() override { bulletIsOutOfView = true; }

    /// Physics seconds flown in this flight.
    float timeElapsed() const { return timeElapsed_; }
    /// True while no camera sees it; it hits nothing meanwhile.
    bool isOutOfView() const { return bulletIsOutOfView; }

    /// Draws this flight, the shot and its trail, in `color` (the trail darkening towards its
    /// tail), or in the projectile's own colours when `color` is fully transparent: the pool
    /// hands the same projectiles to every gun.
    void tint(platform::Color color);

  private:
    struct Look {
        platform::Color sprite, trailStart, trailEnd;
    };

    void showHit();

    std::optional<Look> ownLook_;  ///< the authored colours, kept at the first tint

    float timeElapsed_ = 0.0f;
    bool bulletIsOutOfView = false;
};

}  // namespace game
