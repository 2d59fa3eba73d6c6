#pragma once
// The win panel of a level. For now it holds the ship the level start-up hands it; the panel's
// own behaviour (stopping the ship, unlocking the next level, its buttons) comes with the panels.
#include "platform/Component.h"

namespace game {

class WinPanel : public platform::Component {
  public:
    QUORVANE_COMPONENT(WinPanel)

    /// The player's ship, set by the level start-up.
    platform::ObjectRef player;
};

}  // namespace game
