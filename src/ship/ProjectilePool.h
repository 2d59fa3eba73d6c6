#pragma once
// The level's stock of projectiles, shared by every gun: made once when the level starts, then
// handed out and taken back, switched on and off, never created or destroyed during play.
#include <mutex>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

namespace game {

/// A projectile in flight: the gun's heading when it was fired, and the pooled object.
struct Projectile {
    platform::Vec2 dir{0.0f};
    platform::ObjectRef obj;
    Projectile(platform::Vec2 dir, platform::ObjectRef obj) : dir(dir), obj(std::move(obj)) {}
};

class ProjectilePool : public platform::Component {
  public:
    QUORVANE_COMPONENT(ProjectilePool)

    /// Size of the stock made when a pool starts.
    static constexpr int kStockSize = 200;
    /// Hit effects of the shots made when a pool starts (Bullet plays them through the view).
    static constexpr int kHitEffectsAhead = 16;

    platform::TemplateRef projectile;  ///< the projectile: a Bullet, a collider and a renderer

    /// Inactive projectiles ready for use, children of the pool's object; the last returned goes first.
    static std::vector<platform::ObjectRef> projectilePool;
    static int numProjectiles;  ///< the stock size
    static int used;            ///< handed out and not yet returned
    /// Guards projectilePool and used in GetProjectile and ResetProjectile.
    static std::recursive_mutex poolLock;
    /// The shots in flight, which the guns know as Shoot::activeProjectiles; emptied when a pool starts.
    static std::vector<Projectile> inFlight;

    void fields(platform::FieldVisitor& f) override;
    /// Makes the level's stock and empties the list of shots in flight left by any earlier level.
    void onSceneStart() override;

    /// Switches a pooled projectile on at `pos` and `rotation` (world); none when all are out.
    static platform::ObjectRef GetProjectile(platform::Vec3 pos, platform::Quat rotation);
    /// Switches `p` off and puts it back on the stack. A projectile that no longer exists is ignored.
    static void ResetProjectile(const platform::ObjectRef& p);
};

}  // namespace game
