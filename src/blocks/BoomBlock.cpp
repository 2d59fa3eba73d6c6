#include "blocks/BoomBlock.h"

#include "blocks/BlockPickup.h"
#include "platform/physics/Collider.h"

namespace game {

void BoomBlock::onTriggerContact(platform::Collider* other) {
    if (!other || other->object().tag != "boomBlock") return;
    takeBlock(other->object(), "explosion");
}

}  // namespace game
