#pragma once
// The title screen: its full-screen tap target calls LoadMenu (a scene binding).
#include "platform/core/SceneObject.h"

namespace game {

class StartUI : public platform::Component {
  public:
    QUORVANE_COMPONENT(StartUI)

    void operations(platform::OperationVisitor& ops) override;

    /// Plays "uiButtonClick" and fades out to the scene "Menu".
    void LoadMenu();
};

}  // namespace game
