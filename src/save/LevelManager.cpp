#include "save/LevelManager.h"

#include "save/ProgressRecord.h"

namespace game {

namespace {
std::vector<bool> defaultFlags() {
    std::vector<bool> flags(LevelManager::numLevels, false);
    flags[0] = true;
    return flags;
}

// Keep the progress that is there; fill in what an older or damaged file lacks.
void fillToEveryLevel(std::vector<bool>& flags) {
    const std::vector<bool> defaults = defaultFlags();
    for (std::size_t i = flags.size(); i < defaults.size(); ++i) flags.push_back(defaults[i]);
}

ProgressRecord<std::vector<bool>> unlocked("levels_unlocked", defaultFlags, FirstUse::LoadOrWrite,
                                           fillToEveryLevel);
}  // namespace

void LevelManager::LoadData() {
    if (!unlocked.load()) unlocked.save();
}

void LevelManager::SaveData() {
    unlocked.value();
    unlocked.save();
}

void LevelManager::UnlockLevel(int levelIndex) {
    std::vector<bool>& flags = unlocked.value();
    if (levelIndex < 0 || levelIndex > numLevels - 1) return;
    flags[static_cast<std::size_t>(levelIndex)] = true;
    unlocked.save();
}

std::vector<bool>& LevelManager::levelsUnlocked() {
    return unlocked.value();
}

}  // namespace game
