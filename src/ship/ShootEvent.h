#pragma once
// The fire button's handler: pressing the button holds the triggers of the player's guns,
// releasing it lets them go and rearms them.
#include <vector>

#include "platform/core/SceneObject.h"
#include "ship/Shoot.h"

namespace game {

class ShootEvent : public platform::Component {
  public:
    QUORVANE_COMPONENT(ShootEvent)

    /// The player's guns; the level start-up fills it when it spawns the ship.
    std::vector<platform::Handle<Shoot>> shootInstances;

    void fields(platform::FieldVisitor& f) override;
    /// Listens to the press and release of the Button on this object.
    void onSceneStart() override;

    /// Replaces the guns the button drives.
    void SetShootInstances(std::vector<platform::Handle<Shoot>> instances);
    /// Holds the trigger of every gun that still exists.
    void OnFirePressed();
    /// Releases and rearms every gun that still exists.
    void OnFireReleased();
};

}  // namespace game
