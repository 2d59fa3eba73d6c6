/*
 * Copies the page template once per ship record and keeps the copies in the same order as the
 * records. That shared index is how a later refresh pairs each page with its ship. The pages call
 * back into UpdateBuyingDataForAll through the link set here.
 */
#include "menus/ShopShips.h"

#include "menus/CoinUpdater.h"
#include "menus/LoadShipData.h"
#include "menus/ShopSelectorNavigation.h"
#include "platform/core/Log.h"
#include "platform/core/Operations.h"
#include "platform/core/Scene.h"
#include "services/AudioManager.h"

namespace game {

void ShopShips::fields(platform::FieldVisitor& f) {
    f("levelSelector", levelSelector)("loadShipDataScript", loadShipDataScript);
    f("coinUpdaterInstance", coinUpdaterInstance)("pagePrefab", pagePrefab)("pageParentLG", pageParentLG);
    f("navigation", navigation);
}

void ShopShips::operations(platform::OperationVisitor& ops) {
    ops("back", [this] { back(); });
}

void ShopShips::CreatePages() {
    if (!loadShipDataScript || !pagePrefab) {
        platform::Log::error("ShopShips: no ship data or no page template to build the shop from");
        return;
    }
    for (const platform::DataRef<ShipSO>& ship : loadShipDataScript->ships) {
        platform::SceneObject& copy = scene().copyOf(*pagePrefab, pageParentLG.get());
        if (auto* page = copy.findComponent<ShopPage>()) {
            // A missing ship record leaves the page with the template's own contents.
            page->SetShipData(ship);
            page->shopShipsScript = this;
            page->coinUpdaterInstance = coinUpdaterInstance;
        } else {
            platform::Log::error("ShopShips: the page template '" + pagePrefab->name() + "' has no ShopPage");
        }
        // The copy is kept even when it has no ShopPage, since skipping it would shift later pages
        // against their ships.
        pages.emplace_back(copy);
    }
    if (navigation) navigation->setPageCount(static_cast<int>(pages.size()));
}

void ShopShips::UpdateBuyingDataForAll() {
    if (!loadShipDataScript) return;
    const auto& ships = loadShipDataScript->ships;
    // Both sizes bound the loop, so a call made before the pages are built does nothing.
    for (std::size_t k = 0; k < ships.size() && k < pages.size(); ++k) {
        if (!pages[k] || !ships[k]) continue;
        if (auto* page = pages[k]->findComponent<ShopPage>()) page->SetBuyingData(*ships[k]);
    }
}

void ShopShips::back() {
    playSound("uiButtonClick");
    if (levelSelector) levelSelector->setSwitchedOn(true);
    object().setSwitchedOn(false);
}

}  // namespace game
