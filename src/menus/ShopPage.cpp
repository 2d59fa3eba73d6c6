/*
 * Shows one ship and handles its purchase or selection. The label and the dimming are derived from
 * the bought flags, the equipped id and the coin balance, which all pages share, so a change made
 * on one page can alter the others. Buy therefore changes that shared state first, and afterChange
 * saves it, pays, and has the owner refresh every page. A refused purchase changes none of it and
 * only shakes the button.
 */
#include "menus/ShopPage.h"

#include <cmath>
#include <numbers>
#include <string>

#include "menus/CoinUpdater.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/ui/UiRect.h"
#include "save/CoinManager.h"
#include "save/PurchaseShipsManager.h"
#include "services/AudioManager.h"

namespace game {

namespace Log = platform::Log;

namespace {
constexpr float kPi = std::numbers::pi_v<float>;

/// False for an id outside the bought-ship record (a mis-numbered ship record).
bool inRecord(int id) {
    return id >= 0 && id < static_cast<int>(PurchaseShipsManager::purchasedShips().size());
}
}  // namespace

void ShopPage::fields(platform::FieldVisitor& f) {
    f("shipName", shipName)("description", description)("shipImage", shipImage)("buyButtonText",
                                                                                buyButtonText);
    f("buyButton", buyButton)("unaffordableAlpha", unaffordableAlpha, platform::kFraction);
    f("shakeDistance", shakeDistance, {0, 200})("shakeTime", shakeTime, {0, 5});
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
    // With a price of 500, not bought and not equipped, the label reads "BUY FOR 500", and a
    // balance of 300 dims it. A ship priced 0 reads "EQUIP" even before its flag is set.
    const bool forSale = s.id != PurchaseShipsManager::equippedShipId() && s.price != 0 && !bought;
    if (s.id == PurchaseShipsManager::equippedShipId())
        buyButtonText->text = "EQUIPPED";
    else if (forSale)
        buyButtonText->text = "BUY FOR " + std::to_string(s.price);
    else
        buyButtonText->text = "EQUIP";
    setDimmed(forSale && CoinManager::GetAmount() < s.price);
}

void ShopPage::setDimmed(bool dimmed) {
    platform::Image* image = buyButton ? buyButton->findComponent<platform::Image>() : nullptr;
    // A negative alpha means not taken yet. Taking it only once keeps the dimming from
    // compounding: at 0.45, a second dimming of an alpha of 1 would otherwise give about 0.2.
    if (imageAlpha_ < 0.0f) {
        imageAlpha_ = image ? image->color.a : 1.0f;
        labelAlpha_ = buyButtonText ? buyButtonText->alpha() : 1.0f;
    }
    dimmed_ = dimmed;
    const float scale = dimmed ? unaffordableAlpha : 1.0f;
    if (image) image->color.a = imageAlpha_ * scale;
    if (buyButtonText) buyButtonText->setAlpha(labelAlpha_ * scale);
}

void ShopPage::shake() {
    platform::UiRect* area = buyButton ? buyButton->findComponent<platform::UiRect>() : nullptr;
    if (!area) return;
    // The rest offset is read only when no shake is running; read in mid-swing, it would leave the
    // button displaced for good.
    if (shaking_)
        scene().tweens().cancel(shaking_);
    else
        restOffset_ = area->offset;
    area->offset = restOffset_;
    platform::Handle<platform::UiRect> rect(area);
    const platform::Vec2 rest = restOffset_;
    const float distance = shakeDistance;
    // Three swings each way, dying away, then back at rest.
    shaking_ =
        scene()
            .tweens()
            .value(buyButton, 0.0f, 1.0f, shakeTime,
                   [rect, rest, distance](float t) {
                       // The sine runs through three full turns while the factor 1 - t shrinks the
                       // swing. At t = 1/12 the first peak of a 14 unit shake is about 12.8.
                       if (rect)
                           rect->offset =
                               rest + platform::Vec2(distance * (1.0f - t) * std::sin(t * 6.0f * kPi), 0.0f);
                   })
            .onComplete([self = platform::Handle<ShopPage>(this), rect, rest] {
                if (rect) rect->offset = rest;
                // Clearing the handle lets the next shake read the rest offset afresh.
                if (self) self->shaking_ = {};
            });
}

void ShopPage::Buy() {
    playSound("uiButtonClick");
    // Both are references into the shared record, so the assignments below change what afterChange
    // saves.
    std::vector<bool>& purchased = PurchaseShipsManager::purchasedShips();
    int& equipped = PurchaseShipsManager::equippedShipId();
    // A page without a ship gets -1, which fails the record check, so `ship` is not dereferenced
    // further down.
    const int id = ship ? ship->id : -1;
    if (!inRecord(id)) {
        Log::error("ShopPage: ship id " + std::to_string(id) + " has no entry in the bought-ship record");
    } else if (purchased[static_cast<std::size_t>(id)]) {
        equipped = id;
        // Equipping a ship already owned passes no price, so no coins are taken.
        afterChange(std::nullopt);
    } else if (CoinManager::GetAmount() >= ship->price && id != equipped) {
        purchased[static_cast<std::size_t>(id)] = true;
        equipped = id;
        afterChange(ship->price);
    } else if (CoinManager::GetAmount() < ship->price) {
        shake();  // too few coins: the button says no, without a word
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
    // This runs after the payment so that pages are dimmed by the new balance: going from 700 to
    // 200 coins dims a ship costing 300.
    if (shopShipsScript) shopShipsScript->UpdateBuyingDataForAll();
}

}  // namespace game
