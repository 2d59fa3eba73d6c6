#include "blocks/FirePowerBlock.h"

#include "platform/Collider.h"
#include "services/AudioManager.h"
#include "shared/Damage.h"

namespace game {

namespace {
// Enough to break any block.
constexpr int kBlockDamage = 100;
}  // namespace

void FirePowerBlock::fields(platform::FieldVisitor& f) {
    f("shooters", shooters)("maxFireRate", maxFireRate, {0, 100})("minFireRate", minFireRate, {0, 100})(
        "time", time, {0, 60});
}

void FirePowerBlock::onSceneStart() {
    shootInstances_.clear();
    if (!shooters) return;
    std::vector<Shoot*> found;
    shooters->findAllInChildren<Shoot>(found);
    for (Shoot* gun : found) shootInstances_.emplace_back(gun);
}

void FirePowerBlock::onTriggerContact(platform::Collider* other) {
    if (!other || other->object().tag != "firePowerBlock") return;
    playSound("powerup");
    if (IDamage* damage = other->object().getComponent<IDamage>()) damage->Damage(kBlockDamage);
    startSequence(PowerUp());
}

platform::Sequence FirePowerBlock::PowerUp() {
    setFireRate(maxFireRate);
    if (statusTextScript) startSequence(statusTextScript->StartAnimation("FIREPOWER +"));
    co_await platform::wait(time);
    setFireRate(minFireRate);
}

void FirePowerBlock::setFireRate(int rate) {
    for (const auto& gun : shootInstances_)
        if (Shoot* shoot = gun.get()) shoot->fireRate = rate;
}

}  // namespace game
