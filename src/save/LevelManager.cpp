/*
 * Forwards each call to one shared record of level flags, which stays in memory between calls.
 */
#include "save/LevelManager.h"

#include "save/Records.h"

namespace game {

namespace {
auto& unlocked = records::levelsUnlocked;
}

void LevelManager::LoadData() {
    if (!unlocked.load()) unlocked.save();
}

void LevelManager::SaveData() {
    // Loads the file on first use, so an early save does not replace stored flags with defaults.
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
