#include "ship/Bullet.h"

#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/view/Rendering.h"
#include "shared/Damage.h"

namespace game {

void Bullet::fields(platform::FieldVisitor& f) {
    f("bulletSpeed", bulletSpeed, {0, 10000})("time", time, {0, 60})("damageAmount", damageAmount,
                                                                     {0, 1000000})("layerMask", layerMask);
    f("hitParticleGO", hitParticleGO);
}

void Bullet::onSceneStart() {
    isDone = false;
}

void Bullet::onSwitchOn() {
    timeElapsed_ = 0.0f;
}

void Bullet::onPhysicsStep(float dt) {
    platform::SceneObject& self = object();
    self.setPosition(self.position() + self.up() * bulletSpeed * dt);
    timeElapsed_ += dt;
    if (timeElapsed_ > time) {
        isDone = true;
        timeElapsed_ = 0.0f;
    }
}

void Bullet::onTriggerContact(platform::Collider* other) {
    if (!other || bulletIsOutOfView) return;
    platform::SceneObject& target = other->object();
    if (!layerMask.contains(target.layer())) return;
    showHit();
    if (IDamage* damage = target.findComponent<IDamage>()) damage->Damage(damageAmount);
    isDone = true;
}

void Bullet::showHit() {
    if (!hitParticleGO) return;
    platform::SceneObject& effect =
        scene().copyOf(*hitParticleGO, object().position(), platform::identityRotation());
    if (auto* particles = effect.findComponent<platform::Particles>()) particles->play();
}

}  // namespace game
