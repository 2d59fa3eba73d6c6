#include "menus/ShopPage.h"

#include <string>

#include "menus/CoinUpdater.h"
#include "menus/ShopShips.h"
#include "platform/core/Log.h"
#include "save/CoinManager.h"
#include "save/PurchaseShipsManager.h"
#include "services/AudioManager.h"

namespace game {

namespace Log = platform::Log;

namespace {
/// False for an id outside the bought-ship record (a mis-numbered ship record).
bool inRecord(int id) {
    return id >= 0 && id < static_cast<int>(PurchaseShipsManager::purchasedShips().size());
}
}  // namespace

void ShopPage::fields(platform::FieldVisitor& f) {
    f("shipName", shipName)("description", description)("shipImage", shipImage)("buyButtonText",
                                                                                buyButtonText);
}

void ShopPage::operations(platform::OperationVisitor& ops) {
    ops("Buy", [this] { Buy(); });
}

void ShopPage::SetShipData(platform::DataRef<ShipSO> s) {
    ship = std::move(s);
    if (!ship) return;
    if (shipName) shipName->text = ship->shipName;
    if (description) description->text = ship->description;
    if (shipImage) {
        shipImage->picture = ship->shipImage.picture;
        shipImage->color = ship->shipImage.color;
    }
    SetBuyingData(*ship);
}

void ShopPage::SetBuyingData(const ShipSO& s) {
    if (!buyButtonText) return;
    const bool bought =
        inRecord(s.id) && PurchaseShipsManager::purchasedShips()[static_cast<std::size_t>(s.id)];
    if (s.id == PurchaseShipsManager::equippedShipId())
        buyButtonText->text = "EQUIPPED";
    else if (s.price != 0 && !bought)
        buyButtonText->text = "BUY FOR " + std::to_string(s.price);
    else
        buyButtonText->text = "EQUIP";
}

void ShopPage::Buy() {
    playSound("uiButtonClick");
    std::vector<bool>& purchased = PurchaseShipsManager::purchasedShips();
    int& equipped = PurchaseShipsManager::equippedShipId();
    const int id = ship ? ship->id : -1;
    if (!inRecord(id)) {
        Log::error("ShopPage: ship id " + std::to_string(id) + " has no entry in the bought-ship record");
    } else if (purchased[static_cast<std::size_t>(id)]) {
        equipped = id;
        afterChange(std::nullopt);
    } else if (CoinManager::GetAmount() >= ship->price && id != equipped) {
        purchased[static_cast<std::size_t>(id)] = true;
        equipped = id;
        afterChange(ship->price);
    }
    for (bool flag : PurchaseShipsManager::purchasedShips()) Log::info(flag ? "true" : "false");
}

// The ship is saved as bought before the coins are saved as spent, so that a game cut off between
// the two writes leaves the player the ship with the coins unspent, never the coins spent without
// the ship.
void ShopPage::afterChange(std::optional<int> price) {
    PurchaseShipsManager::SaveData();
    if (price) CoinManager::DeductAmount(*price);
    if (buyButtonText) buyButtonText->text = "EQUIPPED";
    if (coinUpdaterInstance) coinUpdaterInstance->SetCoinText();
    if (shopShipsScript) shopShipsScript->UpdateBuyingDataForAll();
}

}  // namespace game
