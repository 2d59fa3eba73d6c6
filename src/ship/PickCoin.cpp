/*
 * Acts only on contacts tagged as coins, and credits the balance before refreshing the read-outs,
 * because SetCoinText reads the new amount back from CoinManager.
 */
#include "ship/PickCoin.h"

#include "platform/physics/Collider.h"
#include "save/CoinManager.h"
#include "services/AudioManager.h"
#include "shared/StatController.h"
#include "shared/Tags.h"

namespace game {

void PickCoin::onTriggerContact(platform::Collider* other) {
    if (!other || other->object().tag != tags::kCoin) return;
    CoinManager::AddAmount(kCoinValue);
    playSound("coin");
    if (StatController* stats = StatController::instance.get()) stats->SetCoinText();
    other->object().destroy();
}

}  // namespace game
