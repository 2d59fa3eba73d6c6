/*
 * Hands touched objects to takeBlock: during a boost whatever their tag, during a dash only those
 * tagged as debris.
 */
#include "blocks/DebrisBlock.h"

#include "blocks/BlockPickup.h"
#include "platform/physics/Collider.h"
#include "shared/ShipStatus.h"
#include "shared/Tags.h"

namespace game {

void DebrisBlock::onTriggerContact(platform::Collider* other) {
    if (!other) return;
    const bool boosting = isBoosting(object());
    if ((other->object().tag == tags::kDebrisBlock && isDashing(object())) || boosting) {
        takeBlock(other->object(), "break block");
    }
}

}  // namespace game
