#include "blocks/DebrisBlock.h"

#include "blocks/BlockPickup.h"
#include "platform/physics/Collider.h"
#include "shared/ShipStatus.h"

namespace game {

void DebrisBlock::onTriggerContact(platform::Collider* other) {
    if (!other) return;
    const bool boosting = isBoosting(object());
    if ((other->object().tag == "debrisBlock" && isDashing(object())) || boosting) {
        takeBlock(other->object(), "break block");
    }
}

}  // namespace game
