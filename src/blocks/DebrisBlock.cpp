#include "blocks/DebrisBlock.h"

#include "platform/physics/Collider.h"
#include "services/AudioManager.h"
#include "shared/Damage.h"
#include "shared/ShipStatus.h"
#include "shared/Tags.h"

namespace game {

void DebrisBlock::onTriggerContact(platform::Collider* other) {
    if (!other) return;
    const bool boosting = isBoosting(object());
    if ((other->object().tag == tags::kDebrisBlock && isDashing(object())) || boosting) {
        playSound("break block");
        damageObject(other->object(), 100);
    }
}

}  // namespace game
