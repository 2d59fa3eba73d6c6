/*
 * A deadly touch does not call DieInGame directly: it deals damage through the ship's IDamage, and
 * Health calls back through IDie when no points remain. Death by touch and death by ordinary hits
 * therefore share one path.
 */
#include "ship/DiePlayer.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "services/AudioManager.h"
#include "services/ScreenShaker.h"
#include "services/Vibration.h"
#include "shared/ShipStatus.h"
#include "ship/PlayerMovement.h"

namespace game {

namespace {
// Enough to take every hit point a ship can have.
constexpr int kLayerKillDamage = 100;
}  // namespace

void DiePlayer::fields(platform::FieldVisitor& f) {
    f("layerMask", layerMask);
}

void DiePlayer::DieInGame() {
    platform::SceneObject& ship = object();
    // Movement writes the body's velocity as it steps, so it is disabled before the velocity is
    // zeroed.
    if (auto* movement = ship.findComponent<PlayerMovement>()) movement->setEnabled(false);
    if (auto* box = ship.findComponent<platform::BoxCollider>()) box->setEnabled(false);
    if (auto* body = ship.findComponent<platform::Rigidbody>()) {
        body->setVelocity(platform::Vec2(0.0f));
        body->setAngularVelocity(0.0f);
    }
    playSound("die");
    vibrate(engine(), Buzz::Death);
    if (loseScreen) loseScreen->setSwitchedOn(true);
    shakeCamera(*this, 2.0f, 0.2f);
}

void DiePlayer::onTriggerContact(platform::Collider* other) {
    if (!other || !layerMask.contains(other->object().layer()) || isSpared()) return;
    // 100 equals Health::kMaxHp, so even a full ship drops to 0; a ship already dead does not die
    // again.
    if (IDamage* damage = object().findComponent<IDamage>()) damage->Damage(kLayerKillDamage);
}

bool DiePlayer::isSpared() const {
    return isDashing(object()) || isBoosting(object());
}

}  // namespace game
