#include "shared/StatController.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/core/StaticState.h"
#include "save/CoinManager.h"
#include "save/ScoreManager.h"

namespace game {

using platform::Handle;
using platform::Text;

namespace {
void show(const Handle<Text>& label, const std::string& text) {
    if (Text* t = label.get()) t->text = text;
}
}  // namespace

void StatController::fields(platform::FieldVisitor& f) {
    f("coinText", coinText)("healthText", healthText)("scoreText", scoreText)("winCoinText", winCoinText);
    f("loseCoinText", loseCoinText)("winScoreText", winScoreText)("loseScoreText", loseScoreText);
    f("setHighScoreOfIndex", setHighScoreOfIndex, {0, 99})("lowHealthColor", lowHealthColor);
}

void StatController::onSceneStart() {
    sceneCoinAmount = CoinManager::GetAmount();
    SetCoinText();
    SetScoreText();
}

void StatController::SetCoinText() {
    const int balance = CoinManager::GetAmount();
    show(coinText, "COINS: " + std::to_string(balance));
    const std::string collected = "COINS COLLECTED: " + std::to_string(balance - sceneCoinAmount);
    show(loseCoinText, collected);
    show(winCoinText, collected);
}

void StatController::SetHealthText(int hp) {
    show(healthText, "HP: " + std::to_string(hp));
    Text* label = healthText.get();
    if (!label) return;
    if (!healthColor_) healthColor_ = label->color;
    label->color = hp < kLowHealth ? lowHealthColor : *healthColor_;
}

void StatController::SetScoreText() {
    const std::string score = "SCORE: " + std::to_string(sceneScoreAmount);
    show(loseScoreText, score);
    show(winScoreText, score);
    show(scoreText, score);
    std::vector<int>& highScores = ScoreManager::highScores();
    if (setHighScoreOfIndex < 0 || setHighScoreOfIndex >= static_cast<int>(highScores.size())) {
        // A slot outside the table is a content error; keep the level running rather than crash.
        platform::Log::error("StatController: no high-score slot " + std::to_string(setHighScoreOfIndex));
        return;
    }
    if (highScores[setHighScoreOfIndex] < sceneScoreAmount) {
        highScores[setHighScoreOfIndex] = sceneScoreAmount;
        ScoreManager::SaveData();
    }
}

}  // namespace game
