/*
 * Physics steps move the projectile and run its clock, while trigger contacts deal the damage.
 * Both report the end of a flight only by raising isDone; nothing here switches the object off.
 * Switching it on restarts the clock, and tint recolours it for whoever fires it next.
 */
#include "ship/Bullet.h"

#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/view/EffectCopies.h"
#include "platform/view/Rendering.h"
#include "platform/view/View.h"
#include "shared/Damage.h"

namespace game {

void Bullet::fields(platform::FieldVisitor& f) {
    f("bulletSpeed", bulletSpeed, {0, 10000})("time", time, {0, 60})("damageAmount", damageAmount,
                                                                     {0, 1000000})("layerMask", layerMask);
    f("hitParticleGO", hitParticleGO);
}

void Bullet::tint(platform::Color color) {
    auto* sprite = object().findComponent<platform::SpriteRenderer>();
    auto* trail = object().findComponent<platform::Trail>();
    // Taken once, before the first overwrite; a later reading would pick up the previous tint
    // instead of the authored colours.
    if (!ownLook_)
        ownLook_ = Look{sprite ? sprite->color : platform::Color::white(),
                        trail ? trail->startColor() : platform::Color::white(),
                        trail ? trail->endColor() : platform::Color::white()};
    const bool own = color.a <= 0.0f;
    constexpr float kTailShade = 0.45f;
    // Only the colour channels are darkened: red 1.0 becomes 0.45 and alpha stays as given.
    const platform::Color tail{color.r * kTailShade, color.g * kTailShade, color.b * kTailShade, color.a};
    if (sprite) sprite->color = own ? ownLook_->sprite : color;
    if (trail) {
        trail->setStartColor(own ? ownLook_->trailStart : color);
        trail->setEndColor(own ? ownLook_->trailEnd : tail);
    }
}

void Bullet::onSceneStart() {
    isDone = false;
}

void Bullet::onSwitchOn() {
    timeElapsed_ = 0.0f;
}

void Bullet::onPhysicsStep(float dt) {
    platform::SceneObject& self = object();
    // At speed 1000 and a step of 0.02 s this moves the projectile 20 units.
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
    // Objects on other layers are passed through without effect, and the flight goes on.
    if (!layerMask.contains(target.layer())) return;
    showHit();
    // A target without IDamage still shows the hit and ends the flight.
    if (IDamage* damage = target.findComponent<IDamage>()) damage->Damage(damageAmount);
    isDone = true;
}

void Bullet::showHit() {
    if (hitParticleGO) scene().system<platform::EffectCopies>().play(*hitParticleGO, object().position());
}

}  // namespace game
