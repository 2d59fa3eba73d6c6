#include "menus/LoadShipData.h"

#include <string>

#include "platform/core/Log.h"
#include "save/PurchaseShipsManager.h"

namespace game {

void LoadShipData::fields(platform::FieldVisitor& f) {
    f("shipList", shipList);
}

void LoadShipData::onCreate() {
    if (shipList) ships = shipList->ships;
}

void LoadShipData::onSceneStart() {
    // The shop and the level start-up index ships by id, so the records must be 0, 1, 2... in order.
    for (std::size_t k = 0; k < ships.size(); ++k)
        if (!ships[k] || ships[k]->id != static_cast<int>(k))
            platform::Log::error("LoadShipData: ship record " + std::to_string(k) +
                                 (ships[k] ? " has the id " + std::to_string(ships[k]->id) : " is missing"));
    PurchaseShipsManager::InitialiseShips(static_cast<int>(ships.size()));
}

}  // namespace game
