#pragma once
// Which levels are unlocked, kept in the save key "levels_unlocked". Static: any component reads it.
//
// First use: the first call of any function here makes the default flags (only the first level
// unlocked) and loads the file; with no usable file the defaults are written at once.
#include <vector>

#include "save/LevelCount.h"

namespace game {

class LevelManager {
  public:
    /// Reads "levels_unlocked"; without a usable file, writes the current flags. A shorter array
    /// is padded with the default flags, so that every level index stays valid.
    static void LoadData();
    /// Writes the flags to "levels_unlocked".
    static void SaveData();
    /// Unlocks level `levelIndex` (0 is the first level) and saves; an index outside 0..numLevels - 1 does
    /// nothing.
    static void UnlockLevel(int levelIndex);
    /// One flag per level, index 0 the first level; at least numLevels entries. Callers may read and change
    /// it.
    static std::vector<bool>& levelsUnlocked();

    /// The number of levels the game has.
    static constexpr int numLevels = kLevelCount;
};

}  // namespace game
