/*
 * Copies the saved coin balance into both labels when the scene starts and whenever SetCoinText is
 * called again; a label that isn't set is skipped.
 */
#include "menus/CoinUpdater.h"

#include <string>

#include "save/CoinManager.h"

namespace game {

void CoinUpdater::fields(platform::FieldVisitor& f) {
    f("shopShipsCoinText", shopShipsCoinText)("levelSelectorCoinText", levelSelectorCoinText);
}

void CoinUpdater::SetCoinText() {
    const std::string coins = std::to_string(CoinManager::GetAmount());
    if (shopShipsCoinText) shopShipsCoinText->text = coins;
    if (levelSelectorCoinText) levelSelectorCoinText->text = coins;
}

}  // namespace game
