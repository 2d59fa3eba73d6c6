#pragma once
// Holds the authored ship records, in page order, and sets up the bought-ship record for them
// when its scene starts, before the shop builds its pages.
#include <vector>

#include "menus/ShipSO.h"
#include "platform/core/SceneObject.h"

namespace game {

class LoadShipData : public platform::Component {
  public:
    QUORVANE_COMPONENT(LoadShipData)

    platform::DataRef<ShipList> shipList;          ///< the game's ships
    std::vector<platform::DataRef<ShipSO>> ships;  ///< the list's records; set at creation

    void fields(platform::FieldVisitor& f) override;
    void onCreate() override;
    /// Sets up PurchaseShipsManager for these ships (grown to their number; see InitialiseShips).
    void onSceneStart() override;
};

}  // namespace game
