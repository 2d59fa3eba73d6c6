#include "save/PurchaseShipsManager.h"

#include <algorithm>

#include "platform/StaticState.h"
#include "save/SerializationManager.h"

namespace game {

namespace {
const std::string kShipsKey = "purchased_ships";
const std::string kEquippedKey = "equipped_ship_id";
}  // namespace

std::vector<bool> PurchaseShipsManager::purchasedShips_;
int PurchaseShipsManager::equippedShipId_ = 0;
bool PurchaseShipsManager::initialised = false;
const bool PurchaseShipsManager::registered =
    (platform::StaticState::addReset(&PurchaseShipsManager::reset), true);

void PurchaseShipsManager::reset() {
    purchasedShips_.clear();
    equippedShipId_ = 0;
    initialised = false;
}

void PurchaseShipsManager::ensureInitialised() {
    if (initialised) return;
    initialised = true;
    equippedShipId_ = 0;
}

bool PurchaseShipsManager::LoadData() {
    ensureInitialised();
    std::optional<SaveValue> ships = SerializationManager::Load(kShipsKey);
    std::optional<SaveValue> equipped = SerializationManager::Load(kEquippedKey);
    auto* flags = ships ? std::get_if<std::vector<bool>>(&*ships) : nullptr;
    const auto* id = equipped ? std::get_if<std::int32_t>(&*equipped) : nullptr;
    if (ships && !flags) SerializationManager::rejectLoaded(kShipsKey);
    if (equipped && !id) SerializationManager::rejectLoaded(kEquippedKey);
    if (!flags || !id) return false;
    purchasedShips_ = std::move(*flags);
    equippedShipId_ = *id;
    return true;
}

void PurchaseShipsManager::SaveData() {
    ensureInitialised();
    SerializationManager::Save(kShipsKey, purchasedShips_);
    SerializationManager::Save(kEquippedKey, static_cast<std::int32_t>(equippedShipId_));
}

void PurchaseShipsManager::InitialiseShips(int shipCount) {
    ensureInitialised();
    const auto count = static_cast<std::size_t>(std::max(shipCount, 0));
    purchasedShips_.assign(count, false);
    equippedShipId_ = 0;
    if (LoadData()) {
        fitToAuthoredShips(shipCount);
    } else if (count > 0) {
        purchasedShips_[0] = true;
        SaveData();
    }
}

// A file saved when fewer ships were authored, or a damaged id, must not send the shop or the
// level start-up outside the authored ships: the flags grow to the authored ships (the new ones
// not bought, the saved ones kept), and an id no ship has reads as ship 0, which the level
// start-up flies for it too.
void PurchaseShipsManager::fitToAuthoredShips(int shipCount) {
    if (shipCount <= 0) {
        equippedShipId_ = 0;
        return;
    }
    const auto count = static_cast<std::size_t>(shipCount);
    if (purchasedShips_.size() < count) purchasedShips_.resize(count, false);
    if (equippedShipId_ < 0 || equippedShipId_ >= shipCount) equippedShipId_ = 0;
}

std::vector<bool>& PurchaseShipsManager::purchasedShips() {
    ensureInitialised();
    return purchasedShips_;
}

int& PurchaseShipsManager::equippedShipId() {
    ensureInitialised();
    return equippedShipId_;
}

}  // namespace game
