#include "blocks/BoomBlock.h"

#include "platform/physics/Collider.h"
#include "services/AudioManager.h"
#include "shared/Damage.h"
#include "shared/Tags.h"

namespace game {

void BoomBlock::onTriggerContact(platform::Collider* other) {
    if (!other || other->object().tag != tags::kBoomBlock) return;
    playSound("explosion");
    damageObject(other->object(), 100);
}

}  // namespace game
