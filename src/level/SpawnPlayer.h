#pragma once
// The level start-up: when the level scene starts it creates the equipped ship, points the
// camera at it, hands it the level's UI objects and hands it to the level's components, then
// starts the level driver's start sequence. The one place where the ship and the level meet.
#include <vector>

#include "blocks/StatusText.h"
#include "level/GameManager.h"
#include "menus/ShipSO.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UiControls.h"
#include "platform/view/FollowCamera.h"
#include "platform/view/Rendering.h"
#include "shared/PlayerShip.h"
#include "ship/ShootEvent.h"

namespace game {

class SpawnPlayer : public platform::Component {
  public:
    QUORVANE_COMPONENT(SpawnPlayer)

    /// The ship of the most recent level start; none once its scene is gone.
    static inline platform::ObjectRef& player = PlayerShip::current;

    platform::Handle<platform::FollowCamera> _camera;
    platform::Handle<platform::Joystick> joystick;
    platform::Handle<StatusText> statusTextScript;
    platform::Handle<platform::Particles> speedLines;
    platform::Handle<platform::Button> dashButton;
    platform::Handle<ShootEvent> shootEventInstance;
    platform::ObjectRef loseScreen;
    platform::ObjectRef winScreen;
    platform::Handle<GameManager> gameManagerInstance;
    platform::DataRef<ShipList> shipList;              ///< the game's ships
    std::vector<platform::TemplateRef> playerPrefabs;  ///< one ship template per ship id, from the list

    void fields(platform::FieldVisitor& f) override;
    void onCreate() override;
    void onSceneStart() override;

  private:
    const platform::Template* equippedTemplate() const;
    void wire(platform::SceneObject& ship);
};

}  // namespace game
