/*
 * Serves the best scores straight from the shared high_scores record, holding no copy.
 */
#include "save/ScoreManager.h"

#include <cstdint>

#include "save/Records.h"

namespace game {

// highScores returns the record's 32-bit vector as a std::vector<int>&.
static_assert(sizeof(int) == sizeof(std::int32_t), "scores are kept in memory as they are saved");

namespace {
auto& scores = records::highScores;
}

void ScoreManager::LoadData() {
    if (!scores.load()) scores.save();
}

void ScoreManager::SaveData() {
    scores.value();
    scores.save();
}

std::vector<int>& ScoreManager::highScores() {
    return scores.value();
}

}  // namespace game
