#pragma once
// The death handler of an explosive block: it blasts the first damageable thing within its
// radius (one object, not every one), shakes the camera and breaks apart with "explosion".
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/view/Rendering.h"
#include "shared/Damage.h"

namespace game {

class Boom : public platform::Component, public IDie {
  public:
    QUORVANE_COMPONENT(Boom)

    float blastRadius = 3.0f;                             ///< world units
    platform::Handle<platform::Particles> blastParticle;  ///< played at once on death

    void fields(platform::FieldVisitor& f) override;
    void onSceneStart() override;
    void DieInGame() override;

    bool isDead() const { return isDead_; }

  private:
    platform::Handle<platform::Collider> col;  ///< the block's own first collider, never its own victim
    bool isDead_ = false;
    std::vector<platform::Handle<platform::Collider>> inBlast_;  // reused by every blast
};

}  // namespace game
