/*
 * Sends the game to the scene "Start" when the stored flag is absent or false.
 */
#include "menus/StartAnimationManager.h"

#include "platform/core/Engine.h"
#include "save/Records.h"
#include "save/SerializationManager.h"

namespace game {

void StartAnimationManager::onCreate() {
    LoadData();
    if (!hasPlayedOnce_) engine().loadScene("Start");
}

void StartAnimationManager::LoadData() {
    if (std::optional<bool> played = records::startAnimation.read()) {
        hasPlayedOnce_ = *played;
        return;
    }
    hasPlayedOnce_ = false;
    // True is saved at once while hasPlayedOnce_ stays false, so this run still goes to "Start"
    // and later ones read true.
    SaveData();
}

void StartAnimationManager::SaveData() {
    records::startAnimation.value() = true;
    records::startAnimation.save();
}

void registerStartAnimationManager(platform::ComponentTypes& types) {
    types.add<StartAnimationManager>();
}

}  // namespace game
