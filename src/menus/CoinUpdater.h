#pragma once
// The coin balance on the level-selection screen and in the shop: both labels show the plain
// number (a coin picture stands beside them).
#include "platform/core/SceneObject.h"
#include "platform/ui/UiControls.h"

namespace game {

class CoinUpdater : public platform::Component {
  public:
    QUORVANE_COMPONENT(CoinUpdater)

    platform::Handle<platform::Text> shopShipsCoinText;
    platform::Handle<platform::Text> levelSelectorCoinText;

    void fields(platform::FieldVisitor& f) override;
    void onSceneStart() override { SetCoinText(); }

    void SetCoinText();
};

}  // namespace game
