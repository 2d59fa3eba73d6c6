#include "save/ScoreManager.h"

#include <cstdint>

#include "save/ProgressRecord.h"

namespace game {

namespace {
static_assert(sizeof(int) == sizeof(std::int32_t), "scores are kept in memory as they are saved");

std::vector<std::int32_t> zeros() {
    return std::vector<std::int32_t>(ScoreManager::numLevels, 0);
}

void fillToEveryLevel(std::vector<std::int32_t>& scores) {
    if (scores.size() < ScoreManager::numLevels) scores.resize(ScoreManager::numLevels, 0);
}

ProgressRecord<std::vector<std::int32_t>> scores("high_scores", zeros, FirstUse::LoadOrWrite,
                                                 fillToEveryLevel);
}  // namespace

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
