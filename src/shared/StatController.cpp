#include "shared/StatController.h"

#include <charconv>
#include <string>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/core/StaticState.h"
#include "save/CoinManager.h"
#include "save/ScoreManager.h"

namespace game {

using platform::Handle;
using platform::Text;

namespace {
// Writes `prefix` and `number` into the label's own text, and only when they are not what it
// shows already: the text keeps its storage, and the front end its picture of it.
void show(const Handle<Text>& label, std::string_view prefix, int number) {
    Text* t = label.get();
    if (!t) return;
    char digits[16];
    const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    const std::string_view value(digits, static_cast<std::size_t>(end - digits));
    std::string& text = t->text;
    if (text.size() == prefix.size() + value.size() && text.starts_with(prefix) && text.ends_with(value))
        return;
    text.assign(prefix).append(value);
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
    show(coinText, "COINS: ", balance);
    show(loseCoinText, "COINS COLLECTED: ", balance - sceneCoinAmount);
    show(winCoinText, "COINS COLLECTED: ", balance - sceneCoinAmount);
}

void StatController::SetHealthText(int hp) {
    show(healthText, "HP: ", hp);
    Text* label = healthText.get();
    if (!label) return;
    if (!healthColor_) healthColor_ = label->color;
    label->color = hp < kLowHealth ? lowHealthColor : *healthColor_;
}

void StatController::SetScoreText() {
    show(loseScoreText, "SCORE: ", sceneScoreAmount);
    show(winScoreText, "SCORE: ", sceneScoreAmount);
    show(scoreText, "SCORE: ", sceneScoreAmount);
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
