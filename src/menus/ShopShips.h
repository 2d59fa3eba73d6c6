#pragma once
// The ship shop screen: builds one page per ship of the ship list when it first opens (and gives
// the page navigation as many pages), relabels them all after a purchase, and leads back to the
// level selection.
#include <vector>

#include "menus/ShopPage.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"

namespace game {

class CoinUpdater;
class LoadShipData;
class ShopSelectorNavigation;

class ShopShips : public ShopPageOwner {
  public:
    QUORVANE_COMPONENT(ShopShips)

    platform::ObjectRef levelSelector;  ///< shown again by back()
    platform::Handle<LoadShipData> loadShipDataScript;
    platform::Handle<CoinUpdater> coinUpdaterInstance;
    platform::TemplateRef pagePrefab;                     ///< one ship page; it carries a ShopPage
    platform::ObjectRef pageParentLG;                     ///< the pages are made under it, side by side
    platform::Handle<ShopSelectorNavigation> navigation;  ///< pages the strip; gets the page count
    std::vector<platform::ObjectRef> pages;

    void fields(platform::FieldVisitor& f) override;
    void operations(platform::OperationVisitor& ops) override;
    void onSceneStart() override { CreatePages(); }

    void CreatePages();
    void UpdateBuyingDataForAll() override;
    void back();
};

}  // namespace game
