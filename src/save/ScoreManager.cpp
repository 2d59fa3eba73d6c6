#include "save/ScoreManager.h"

#include "platform/StaticState.h"
#include "save/SerializationManager.h"

namespace game {

namespace {
const std::string kKey = "high_scores";
}

std::vector<int> ScoreManager::highScores_;
bool ScoreManager::initialised = false;
const bool ScoreManager::registered = (platform::StaticState::addReset(&ScoreManager::reset), true);

void ScoreManager::reset() {
    highScores_.clear();
    initialised = false;
}

void ScoreManager::initialise(bool load) {
    if (initialised) return;
    initialised = true;
    highScores_.assign(numLevels, 0);
    if (load) LoadData();
}

void ScoreManager::LoadData() {
    initialise(false);
    std::optional<SaveValue> value = SerializationManager::Load(kKey);
    const auto* scores = value ? std::get_if<std::vector<std::int32_t>>(&*value) : nullptr;
    if (value && !scores) SerializationManager::rejectLoaded(kKey);
    if (!scores) {
        SaveData();
        return;
    }
    highScores_.assign(scores->begin(), scores->end());
    if (highScores_.size() < numLevels) highScores_.resize(numLevels, 0);
}

void ScoreManager::SaveData() {
    initialise(true);
    SerializationManager::Save(kKey, std::vector<std::int32_t>(highScores_.begin(), highScores_.end()));
}

std::vector<int>& ScoreManager::highScores() {
    initialise(true);
    return highScores_;
}

}  // namespace game
