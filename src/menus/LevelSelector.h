#pragma once
// The level-selection screen: one button per level, playable once the level is unlocked, the way
// into the ship shop and the way back to the main menu. Levels are entered through the scene's
// level loader.
#include <vector>

#include "menus/AsyncLoadManager.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UiControls.h"

namespace game {

class LevelSelector : public platform::Component {
  public:
    QUORVANE_COMPONENT(LevelSelector)

    /// One per level, in level order: entry k belongs to level k + 1.
    std::vector<platform::Handle<platform::Button>> buttons;
    platform::ObjectRef shopShipsMenu;  ///< the ship shop screen
    platform::Handle<AsyncLoadManager> loadManager;

    void fields(platform::FieldVisitor& f) override;
    void operations(platform::OperationVisitor& ops) override;
    /// Hides the shop, then SetButtons.
    void onSceneStart() override;

    /// Makes each level's button playable ("play") when its level is unlocked, else "locked".
    void SetButtons();
    /// Loads level `i` ("Level" + i) behind the level loader.
    void PlayLevel(int i);
    /// Fades out to the main menu.
    void Back();
    /// Opens the ship shop in place of this screen.
    void ShopShips();
};

}  // namespace game
