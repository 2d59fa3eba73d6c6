/*
 * Fills the two total labels once, when the scene starts, and offers "MainMenu" as an operation
 * that leaves through the fader.
 */
#include "menus/EndScreen.h"

#include <string>

#include "menus/Fader.h"
#include "save/CoinManager.h"
#include "save/ScoreManager.h"

namespace game {

void EndScreen::fields(platform::FieldVisitor& f) {
    f("coinsText", coinsText)("highScoresText", highScoresText);
}

void EndScreen::operations(platform::OperationVisitor& ops) {
    ops("MainMenu", [this] { MainMenu(); });
}

void EndScreen::onSceneStart() {
    if (coinsText) coinsText->text = "COINS: " + std::to_string(CoinManager::GetAmount());
    if (highScoresText) {
        std::string lines;
        const std::vector<int>& scores = ScoreManager::highScores();
        // The line break goes before each line but the first, so none trails: scores 120 and 80
        // give "LEVEL 1   120", then "LEVEL 2   80".
        for (std::size_t i = 0; i < scores.size(); ++i)
            lines += (i ? "\n" : "") + std::string("LEVEL ") + std::to_string(i + 1) + "   " +
                     std::to_string(scores[i]);
        highScoresText->text = lines;
    }
}

void EndScreen::MainMenu() {
    fadeToScene(*this, "Menu");
}

}  // namespace game
