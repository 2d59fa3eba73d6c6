#include "save/PurchaseShipsManager.h"

#include <algorithm>
#include <cstdint>

#include "save/Records.h"

namespace game {

namespace {
auto& ships = records::purchasedShips;
auto& equipped = records::equippedShipId;
}  // namespace

bool PurchaseShipsManager::LoadData() {
    std::optional<std::vector<bool>> flags = ships.read();
    std::optional<std::int32_t> id = equipped.read();
    if (!flags || !id) return false;
    ships.value() = std::move(*flags);
    equipped.value() = *id;
    return true;
}

void PurchaseShipsManager::SaveData() {
    ships.save();
    equipped.save();
}

void PurchaseShipsManager::InitialiseShips(int shipCount) {
    const auto count = static_cast<std::size_t>(std::max(shipCount, 0));
    ships.value().assign(count, false);
    equipped.value() = 0;
    if (LoadData()) {
        fitToAuthoredShips(shipCount);
    } else if (count > 0) {
        ships.value()[0] = true;
        SaveData();
    }
}

// A file saved when fewer ships were authored, or a damaged id, must not send the shop or the
// level start-up outside the authored ships: the flags grow to the authored ships (the new ones
// not bought, the saved ones kept), and an id no ship has reads as ship 0, which the level
// start-up flies for it too.
void PurchaseShipsManager::fitToAuthoredShips(int shipCount) {
    std::vector<bool>& flags = ships.value();
    std::int32_t& id = equipped.value();
    if (shipCount <= 0) {
        id = 0;
        return;
    }
    const auto count = static_cast<std::size_t>(shipCount);
    if (flags.size() < count) flags.resize(count, false);
    if (id < 0 || id >= shipCount) id = 0;
}

std::vector<bool>& PurchaseShipsManager::purchasedShips() {
    return ships.value();
}

int& PurchaseShipsManager::equippedShipId() {
    return equipped.value();
}

}  // namespace game
