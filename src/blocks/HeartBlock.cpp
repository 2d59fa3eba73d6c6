#include "blocks/HeartBlock.h"

#include "platform/physics/Collider.h"
#include "services/AudioManager.h"
#include "shared/Damage.h"
#include "shared/Tags.h"

namespace game {

namespace {
// Enough to break any block.
constexpr int kBlockDamage = 100;
}  // namespace

void HeartBlock::onSceneStart() {
    healthInstance = object().findComponent<Health>();
}

void HeartBlock::onTriggerContact(platform::Collider* other) {
    if (!other || other->object().tag != tags::kHeartBlock) return;
    playSound("powerup");
    if (IDamage* damage = other->object().findComponent<IDamage>()) damage->Damage(kBlockDamage);
    PowerUp();
}

void HeartBlock::PowerUp() {
    if (statusTextScript) startSequence(statusTextScript->StartAnimation("HEALTH +"));
    if (healthInstance) healthInstance->AddHP(kHealAmount);
}

}  // namespace game
