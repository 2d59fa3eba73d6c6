#pragma once
// The closing scene, reached from the last level's win panel: the story's epilogue, the pilot's
// totals (the coins saved and the five high scores) and the way back to the main menu.
#include "platform/core/SceneObject.h"
#include "platform/ui/UiControls.h"

namespace game {

class EndScreen : public platform::Component {
  public:
    QUORVANE_COMPONENT(EndScreen)

    platform::Handle<platform::Text> coinsText;       ///< shows "COINS: " and the saved balance
    platform::Handle<platform::Text> highScoresText;  ///< one line per level with its high score

    void fields(platform::FieldVisitor& f) override;
    void operations(platform::OperationVisitor& ops) override;
    /// Writes the totals.
    void onSceneStart() override;

    /// Fades out, then loads the scene "Menu".
    void MainMenu();
};

}  // namespace game
