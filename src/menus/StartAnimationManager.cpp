#include "menus/StartAnimationManager.h"

#include "platform/core/Engine.h"
#include "save/SerializationManager.h"

namespace game {

namespace {
const std::string kKey = "start_animation";
}

void StartAnimationManager::onCreate() {
    LoadData();
    if (!hasPlayedOnce_) engine().loadScene("Start");
}

void StartAnimationManager::LoadData() {
    std::optional<SaveValue> value = SerializationManager::Load(kKey);
    const bool* played = value ? std::get_if<bool>(&*value) : nullptr;
    if (value && !played) SerializationManager::rejectLoaded(kKey);
    if (played) {
        hasPlayedOnce_ = *played;
        return;
    }
    hasPlayedOnce_ = false;
    SaveData();
}

void StartAnimationManager::SaveData() {
    SerializationManager::Save(kKey, true);
}

void registerStartAnimationManager(platform::ComponentTypes& types) {
    types.add<StartAnimationManager>();
}

}  // namespace game
