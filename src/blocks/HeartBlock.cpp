/*
 * Looks up the ship's Health once at scene start, then breaks each touched heart and heals. The
 * text and the healing are independent: when one is missing, the other still happens.
 */
#include "blocks/HeartBlock.h"

#include "blocks/BlockPickup.h"
#include "platform/physics/Collider.h"
#include "shared/Tags.h"

namespace game {

void HeartBlock::onSceneStart() {
    healthInstance = object().findComponent<Health>();
}

void HeartBlock::onTriggerContact(platform::Collider* other) {
    if (!other || other->object().tag != tags::kHeartBlock) return;
    takeBlock(other->object(), "powerup");
    PowerUp();
}

void HeartBlock::PowerUp() {
    if (statusTextScript) startSequence(statusTextScript->StartAnimation("HEALTH +"));
    if (healthInstance) healthInstance->AddHP(kHealAmount);
}

}  // namespace game
