#pragma once
// One page of the ship shop: the ship's name, description and picture, and the buy button whose
// label says what pressing it does ("BUY FOR " and the price, "EQUIP" or "EQUIPPED"). A ship the
// balance does not cover has its button drawn dimmed, and pressing it gives the button a short
// shake; still no message, and nothing changes.
#include <optional>

#include "menus/ShipSO.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Tween.h"
#include "platform/ui/UiControls.h"

namespace game {

class CoinUpdater;

/// What a page asks of the shop screen that built it (ShopShips): to relabel every page after a
/// purchase or a change of ship.
class ShopPageOwner : public platform::Component {
  public:
    virtual void UpdateBuyingDataForAll() = 0;
};

class ShopPage : public platform::Component {
  public:
    QUORVANE_COMPONENT(ShopPage)

    platform::DataRef<ShipSO> ship;  ///< the ship shown on this page
    platform::Handle<platform::Text> shipName;
    platform::Handle<platform::Text> description;
    platform::Handle<platform::Image> shipImage;
    platform::Handle<platform::Text> buyButtonText;
    /// The buy button's object: its image is dimmed and its rectangle shaken (optional).
    platform::ObjectRef buyButton;
    /// The alpha of the dimmed button's image and label, as a fraction of their own.
    float unaffordableAlpha = 0.45f;
    /// How far, in UI units, and how long, in seconds, the button shakes.
    float shakeDistance = 14.0f;
    float shakeTime = 0.3f;
    platform::Handle<CoinUpdater> coinUpdaterInstance;  ///< set by ShopShips
    platform::Handle<ShopPageOwner> shopShipsScript;    ///< set by ShopShips

    void fields(platform::FieldVisitor& f) override;
    void operations(platform::OperationVisitor& ops) override;

    /// Shows `s` on the page, then its button label.
    void SetShipData(platform::DataRef<ShipSO> s);
    /// Sets the button label from the ship record of PurchaseShipsManager, and dims the button
    /// while the balance does not cover the ship.
    void SetBuyingData(const ShipSO& s);
    /// The buy button: equips a bought ship, buys and equips one the balance covers, else does
    /// nothing; then logs every bought flag, one line each.
    void Buy();

    /// True while the button is drawn dimmed.
    bool showsUnaffordable() const { return dimmed_; }

  private:
    /// After a purchase or a change of ship: save, relabel every page, show the balance. A purchase
    /// pays `price` once the ships are saved.
    void afterChange(std::optional<int> price);
    void setDimmed(bool dimmed);
    /// The button trembles sideways and comes back to rest: too few coins.
    void shake();

    bool dimmed_ = false;
    float imageAlpha_ = -1.0f;  // the button's own alphas, taken when first dimmed
    float labelAlpha_ = -1.0f;
    platform::Vec2 restOffset_{0.0f};
    platform::TweenHandle shaking_;
};

}  // namespace game
