// The ship-side handlers for explosive and debris blocks.
#include "blocks/BoomBlock.h"
#include "blocks/DebrisBlock.h"
#include "blocks/SpeedBlock.h"
#include "platform/Collider.h"
#include "services/AudioManager.h"
#include "ship/Damage.h"
#include "ship/PlayerMovement.h"

namespace game {

namespace {
// The sound plays whether or not the object can be damaged; without an IDamage on it, nothing else
// happens.
void smash(platform::Collider& other, const char* sound) {
    playSound(sound);
    if (IDamage* target = other.object().getComponent<IDamage>()) target->Damage(100);
}
}  // namespace

void BoomBlock::onTriggerContact(platform::Collider* other) {
    if (other && other->object().tag == "boomBlock") smash(*other, "explosion");
}

void DebrisBlock::onTriggerContact(platform::Collider* other) {
    if (!other) return;
    // A ship without one of these components simply counts as not dashing or not boosting.
    const PlayerMovement* movement = object().getComponent<PlayerMovement>();
    const SpeedBlock* speed = object().getComponent<SpeedBlock>();
    const bool dashing = movement && movement->is_dashing();
    const bool boosting = speed && speed->speedExec();
    // The tag limits only the dash; a boost smashes an object of whatever tag.
    if ((other->object().tag == "debrisBlock" && dashing) || boosting) smash(*other, "break block");
}

}  // namespace game
