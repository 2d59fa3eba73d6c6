#include "save/LevelManager.h"

#include "platform/StaticState.h"
#include "save/SerializationManager.h"

namespace game {

namespace {
const std::string kKey = "levels_unlocked";

std::vector<bool> defaultFlags(std::size_t count) {
    std::vector<bool> flags(count, false);
    if (!flags.empty()) flags[0] = true;
    return flags;
}
}  // namespace

std::vector<bool> LevelManager::levelsUnlocked_;
bool LevelManager::initialised = false;
const bool LevelManager::registered = (platform::StaticState::addReset(&LevelManager::reset), true);

void LevelManager::reset() {
    levelsUnlocked_.clear();
    initialised = false;
}

void LevelManager::initialise(bool load) {
    if (initialised) return;
    initialised = true;
    levelsUnlocked_ = defaultFlags(numLevels);
    if (load) LoadData();
}

void LevelManager::LoadData() {
    initialise(false);
    std::optional<SaveValue> value = SerializationManager::Load(kKey);
    auto* flags = value ? std::get_if<std::vector<bool>>(&*value) : nullptr;
    if (value && !flags) SerializationManager::rejectLoaded(kKey);
    if (!flags) {
        SaveData();
        return;
    }
    // Keep the progress that is there; fill in what an older or damaged file lacks.
    const std::vector<bool> defaults = defaultFlags(numLevels);
    for (std::size_t i = flags->size(); i < defaults.size(); ++i) flags->push_back(defaults[i]);
    levelsUnlocked_ = std::move(*flags);
}

void LevelManager::SaveData() {
    initialise(true);
    SerializationManager::Save(kKey, levelsUnlocked_);
}

void LevelManager::UnlockLevel(int levelIndex) {
    initialise(true);
    if (levelIndex < 0 || levelIndex > numLevels - 1) return;
    levelsUnlocked_[static_cast<std::size_t>(levelIndex)] = true;
    SaveData();
}

std::vector<bool>& LevelManager::levelsUnlocked() {
    initialise(true);
    return levelsUnlocked_;
}

}  // namespace game
