#pragma once
// One page of the ship shop: the ship's name, description and picture, and the buy button whose
// label says what pressing it does ("BUY FOR " and the price, "EQUIP" or "EQUIPPED").
#include <optional>

#include "menus/ShipSO.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UiControls.h"

namespace game {

class CoinUpdater;
class ShopShips;

class ShopPage : public platform::Component {
  public:
    QUORVANE_COMPONENT(ShopPage)

    platform::DataRef<ShipSO> ship;  ///< the ship shown on this page
    platform::Handle<platform::Text> shipName;
    platform::Handle<platform::Text> description;
    platform::Handle<platform::Image> shipImage;
    platform::Handle<platform::Text> buyButtonText;
    platform::Handle<CoinUpdater> coinUpdaterInstance;  ///< set by ShopShips
    platform::Handle<ShopShips> shopShipsScript;        ///< set by ShopShips

    void fields(platform::FieldVisitor& f) override;
    void operations(platform::OperationVisitor& ops) override;

    /// Shows `s` on the page, then its button label.
    void SetShipData(platform::DataRef<ShipSO> s);
    /// Sets the button label from the ship record of PurchaseShipsManager.
    void SetBuyingData(const ShipSO& s);
    /// The buy button: equips a bought ship, buys and equips one the balance covers, else does
    /// nothing; then logs every bought flag, one line each.
    void Buy();

  private:
    /// After a purchase or a change of ship: save, relabel every page, show the balance. A purchase
    /// pays `price` once the ships are saved.
    void afterChange(std::optional<int> price);
};

}  // namespace game
