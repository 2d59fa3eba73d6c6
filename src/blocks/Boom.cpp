/*
 * On death, collects the colliders in the blast circle, damages the first one whose object takes
 * damage, and leaves the block's removal to breakBlock. onSceneStart must have run first, since it
 * finds the collider that the walk skips.
 */
#include "blocks/Boom.h"

#include "blocks/BlockPickup.h"
#include "blocks/DestroyBlock.h"
#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"
#include "services/ScreenShaker.h"

namespace game {

using platform::Collider;
using platform::Handle;

void Boom::fields(platform::FieldVisitor& f) {
    f("blastRadius", blastRadius, {0, 100})("blastParticle", blastParticle);
}

void Boom::onSceneStart() {
    col = object().findComponent<Collider>();
    isDead_ = false;
}

void Boom::DieInGame() {
    if (blastParticle) blastParticle->play();
    scene().system<platform::PhysicsWorld>().findAllInCircle(platform::Vec2(object().position()), blastRadius,
                                                             inBlast_);
    shakeCamera(*this, 2.0f, 0.2f);
    // A victim that explodes in turn runs its own blast inside this walk, with its own list.
    for (const Handle<Collider>& other : inBlast_) {
        if (isDead_) break;
        if (!other || other == col) continue;
        if (IDamage* victim = other->object().findComponent<IDamage>()) {
            // Marks that a victim was found, not that the block died; the next pass then ends the
            // walk.
            isDead_ = true;
            victim->Damage(kBreakingDamage);
        }
    }
    startSequence(breakBlock(Handle<platform::SceneObject>(object()), "explosion"));
}

}  // namespace game
