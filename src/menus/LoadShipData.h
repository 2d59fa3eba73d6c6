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

    std::vector<platform::DataRef<ShipSO>> ships;

    void fields(platform::FieldVisitor& f) override;
    /// Sets up PurchaseShipsManager for these ships (grown to their number; see InitialiseShips).
    void onSceneStart() override;
};

}  // namespace game
