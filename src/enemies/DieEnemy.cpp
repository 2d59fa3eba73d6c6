#include "enemies/DieEnemy.h"

#include "enemies/Drop.h"
#include "enemies/EnemyAI.h"
#include "platform/view/Rendering.h"
#include "services/AudioManager.h"
#include "services/ScreenShaker.h"
#include "shared/StatController.h"

namespace game {

namespace {
constexpr int kLayerKillDamage = 100;  // more than any ship's hit points after clamping
}

void DieEnemy::fields(platform::FieldVisitor& f) {
    f("layerMask", layerMask);
}

bool DieEnemy::IsOnLayer(const platform::SceneObject& obj, platform::LayerMask layerMask) {
    const std::uint32_t bit = 1u << obj.layer();
    return layerMask.bits == (layerMask.bits | bit);
}

void DieEnemy::onTriggerContact(platform::Collider* other) {
    if (!other || !IsOnLayer(other->object(), layerMask)) return;
    if (IDamage* damage = object().findComponent<IDamage>()) damage->Damage(kLayerKillDamage);
}

// Every part a template should carry is looked up and skipped when missing, so that one missing
// part does not cut the rest of the death short.
void DieEnemy::DieInGame() {
    platform::SceneObject& ship = object();
    // The guns keep the trigger state they last received.
    if (auto* steering = ship.findComponent<EnemyAI>()) steering->destroy();
    if (auto* box = ship.findComponent<platform::BoxCollider>()) box->setEnabled(false);
    if (auto* sprite = ship.findComponent<platform::SpriteRenderer>()) sprite->setEnabled(false);
    if (StatController* stats = StatController::instance.get()) {
        stats->sceneScoreAmount += kScore;
        stats->SetScoreText();
    }
    playSound("die");
    if (auto* drop = ship.findComponent<Drop>()) drop->DropStuff();
    shakeCamera(*this, kShakeAmplitude, kShakeTime);
}

}  // namespace game
