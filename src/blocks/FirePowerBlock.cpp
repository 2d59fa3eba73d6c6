/*
 * Lists the ship's guns with their own rates at scene start, and on contact with a matching block
 * starts the PowerUp sequence, which raises the rates, waits and lowers them. The own rates are
 * read only at scene start, so a boost does not build on rates that an earlier one raised.
 */
#include "blocks/FirePowerBlock.h"

#include <algorithm>

#include "blocks/BlockPickup.h"
#include "platform/physics/Collider.h"
#include "shared/Tags.h"

namespace game {

void FirePowerBlock::fields(platform::FieldVisitor& f) {
    f("shooters", shooters)("maxFireRate", maxFireRate, {0, 100})("minFireRate", minFireRate, {0, 100})(
        "time", time, {0, 60});
}

void FirePowerBlock::onSceneStart() {
    shootInstances_.clear();
    if (!shooters) return;
    std::vector<Shoot*> found;
    shooters->findAllInChildren<Shoot>(found);
    ownFireRates_.clear();
    for (Shoot* gun : found) {
        shootInstances_.emplace_back(gun);
        ownFireRates_.push_back(gun->fireRate);
    }
}

void FirePowerBlock::onTriggerContact(platform::Collider* other) {
    if (!other || other->object().tag != tags::kFirePowerBlock) return;
    takeBlock(other->object(), "powerup");
    startSequence(PowerUp());
}

platform::Sequence FirePowerBlock::PowerUp() {
    setBoosted(true);
    if (statusTextScript) startSequence(statusTextScript->StartAnimation("FIREPOWER +"));
    co_await platform::wait(time);
    setBoosted(false);
}

void FirePowerBlock::setBoosted(bool boosted) {
    for (std::size_t i = 0; i < shootInstances_.size(); ++i) {
        Shoot* shoot = shootInstances_[i].get();
        if (!shoot) continue;
        const int own = ownFireRates_[i];
        // With the defaults, a gun of rate 8 goes to 20 and then to 10, while a gun of 25 stays at
        // 25.
        shoot->fireRate = boosted ? std::max(own, maxFireRate) : std::max(own, minFireRate);
    }
}

}  // namespace game
