#include "blocks/DebrisBlock.h"

#include "platform/physics/Collider.h"
#include "services/AudioManager.h"
#include "shared/Damage.h"
#include "shared/ShipStatus.h"

namespace game {

void DebrisBlock::onTriggerContact(platform::Collider* other) {
    if (!other) return;
    const bool boosting = isBoosting(object());
    if ((other->object().tag == "debrisBlock" && isDashing(object())) || boosting) {
        playSound("break block");
        damageObject(other->object(), 100);
    }
}

}  // namespace game
