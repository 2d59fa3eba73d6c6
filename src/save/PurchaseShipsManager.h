#pragma once
// The bought and equipped ships, kept in the save keys "purchased_ships" and "equipped_ship_id".
// Static: the shop and the level start-up read and change it, then call SaveData.
//
// First use only sets the equipped ship to 0; nothing is loaded and `purchasedShips` stays empty
// until the shop's ship data runs InitialiseShips when its scene starts.
#include <vector>

namespace game {

class PurchaseShipsManager {
  public:
    /// Reads both ship files (both are read before either is tested). False, changing nothing,
    /// when either is missing, undecodable or of the wrong shape; true when both were taken.
    static bool LoadData();
    /// Writes "purchased_ships", then "equipped_ship_id".
    static void SaveData();
    /// Sets up the record for `shipCount` authored ships: all unbought, ship 0 equipped, then
    /// LoadData. Without saved ships (and at least one ship), ship 0 is bought and saved. Loaded
    /// flags are padded to `shipCount`, and an equipped id outside 0..shipCount-1 becomes 0.
    static void InitialiseShips(int shipCount);
    /// One "bought" flag per ship id; empty until InitialiseShips has run.
    static std::vector<bool>& purchasedShips();
    /// The id of the equipped ship.
    static int& equippedShipId();

  private:
    static void fitToAuthoredShips(int shipCount);
};

}  // namespace game
