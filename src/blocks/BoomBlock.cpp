/*
 * Filters contacts by tag, then hands the block to takeBlock, which plays the sound and deals the
 * damage.
 */
#include "blocks/BoomBlock.h"

#include "blocks/BlockPickup.h"
#include "platform/physics/Collider.h"
#include "shared/Tags.h"

namespace game {

void BoomBlock::onTriggerContact(platform::Collider* other) {
    if (!other || other->object().tag != tags::kBoomBlock) return;
    takeBlock(other->object(), "explosion");
}

}  // namespace game
