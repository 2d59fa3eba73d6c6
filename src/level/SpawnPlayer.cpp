/*
 * Turns the saved ship id into a ship in the scene and ties the two together. The templates are
 * gathered at creation, the equipped one is copied at scene start, and the wiring then passes
 * references both ways: level objects into the ship's components, and the ship or its parts into
 * the win panel, the shoot event and the game manager. The start sequence is launched last, so it
 * begins with the wiring done.
 */
#include "level/SpawnPlayer.h"

#include <string>
#include <vector>

#include "blocks/FirePowerBlock.h"
#include "blocks/HeartBlock.h"
#include "blocks/SpeedBlock.h"
#include "level/WinPanel.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/StaticState.h"
#include "save/PurchaseShipsManager.h"
#include "ship/DiePlayer.h"
#include "ship/PlayerMovement.h"
#include "ship/Shoot.h"

namespace game {

using platform::Handle;
namespace Log = platform::Log;
using platform::SceneObject;

namespace {

// The start-up looks each component up on the ship's root when it needs it. A ship template that
// lacks one is a content fault: say which, and wire the rest.
template <class T>
T* shipPart(SceneObject& ship, const char* name) {
    T* part = ship.findComponent<T>();
    if (!part) Log::error("SpawnPlayer: the ship '" + ship.name + "' has no " + name);
    return part;
}
}  // namespace

void SpawnPlayer::fields(platform::FieldVisitor& f) {
    f("_camera", _camera)("joystick", joystick)("statusTextScript", statusTextScript)("speedLines",
                                                                                      speedLines);
    f("dashButton", dashButton)("shootEventInstance", shootEventInstance)("loseScreen", loseScreen);
    f("winScreen", winScreen)("gameManagerInstance", gameManagerInstance)("shipList", shipList);
}

void SpawnPlayer::onCreate() {
    if (!shipList) return;
    playerPrefabs.clear();
    // An empty entry is kept as null so that the index stays equal to the ship id: with the second
    // of three ships empty, id 2 still finds the third.
    for (const auto& ship : shipList->ships) playerPrefabs.push_back(ship ? ship->shipTemplate : nullptr);
}

const platform::Template* SpawnPlayer::equippedTemplate() const {
    const int id = PurchaseShipsManager::equippedShipId();
    // Both ends are checked before indexing. With three templates, ids 0 to 2 pass; -1, 3 or an id
    // whose slot is null falls through to ship 0.
    if (id >= 0 && id < static_cast<int>(playerPrefabs.size()) && playerPrefabs[id])
        return playerPrefabs[id].get();
    if (playerPrefabs.empty() || !playerPrefabs[0]) {
        Log::error("SpawnPlayer: no ship templates to spawn");
        return nullptr;
    }
    // A save from a build with more ships, or edited by hand: fly the first ship rather than crash.
    Log::warning("SpawnPlayer: no ship template for ship id " + std::to_string(id) + "; spawning ship 0");
    return playerPrefabs[0].get();
}

void SpawnPlayer::onSceneStart() {
    const platform::Template* shipTemplate = equippedTemplate();
    // Without a template the start ends here, and the game manager's start sequence is not
    // launched either.
    if (!shipTemplate) return;
    SceneObject& ship = scene().copyOf(*shipTemplate, &object());
    // `player` is a reference to PlayerShip::current, so this assignment also publishes the ship
    // to code that reads it there, such as the wave system's check for a dead ship.
    player = ship;
    if (_camera) _camera->followTarget = ship;
    wire(ship);
    if (gameManagerInstance) gameManagerInstance->startSequence(gameManagerInstance->StartSequence());
}

void SpawnPlayer::wire(SceneObject& ship) {
    if (auto* movement = shipPart<PlayerMovement>(ship, "PlayerMovement")) movement->joystick = joystick;
    if (auto* speed = shipPart<SpeedBlock>(ship, "SpeedBlock")) {
        speed->speedLines = speedLines;
        speed->statusTextScript = statusTextScript;
    }
    if (auto* fire = shipPart<FirePowerBlock>(ship, "FirePowerBlock"))
        fire->statusTextScript = statusTextScript;
    if (auto* heart = shipPart<HeartBlock>(ship, "HeartBlock")) heart->statusTextScript = statusTextScript;
    if (auto* death = shipPart<DiePlayer>(ship, "DiePlayer")) death->loseScreen = loseScreen;
    // WinPanel's onCreate stops the ship through this reference, so it has to be set before the
    // win screen is first switched on.
    if (winScreen)
        if (auto* win = winScreen->findComponent<WinPanel>()) win->player = ship;
    if (shootEventInstance) {
        std::vector<Shoot*> guns;
        ship.findAllInChildren(guns);  // active guns only, the root's own first
        // The guns are found as raw pointers but kept as handles, and the finished list replaces
        // whatever the shoot event held before.
        std::vector<Handle<Shoot>> handles(guns.begin(), guns.end());
        shootEventInstance->shootInstances = std::move(handles);
    }
    if (auto* movement = shipPart<PlayerMovement>(ship, "PlayerMovement")) {
        // The listener holds a handle rather than the pointer, so a click after the ship is gone
        // does nothing.
        Handle<PlayerMovement> dash(movement);
        if (dashButton)
            dashButton->addClickListener([dash] {
                if (dash) dash->Dash();
            });
    }
    if (auto* movement = shipPart<PlayerMovement>(ship, "PlayerMovement"))
        if (gameManagerInstance) gameManagerInstance->playerMovementInstance = movement;
}

}  // namespace game
