/*
 * Plays the sound before the damage, since a death handler may start sounds of its own.
 */
#include "blocks/BlockPickup.h"

#include "services/AudioManager.h"
#include "shared/Damage.h"

namespace game {

void takeBlock(platform::SceneObject& block, std::string_view sound) {
    playSound(sound);
    damageObject(block, kBreakingDamage);
}

}  // namespace game
