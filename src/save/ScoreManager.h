#pragma once
// The best score of each level, kept in the save key "high_scores". Static: any component reads it.
//
// First use: the first call of any function here makes one zero per level and loads the file; with no
// usable file the zeros are written at once. Callers change entries and then call SaveData.
#include <vector>

#include "save/LevelCount.h"

namespace game {

class ScoreManager {
  public:
    /// Reads "high_scores"; without a usable file, writes the current scores. A shorter array is
    /// padded with zeros, so that every level index stays valid.
    static void LoadData();
    /// Writes the scores to "high_scores".
    static void SaveData();
    /// The best score per level, index 0 the first level; at least numLevels entries.
    static std::vector<int>& highScores();

    /// The number of levels the game has.
    static constexpr int numLevels = kLevelCount;
};

}  // namespace game
