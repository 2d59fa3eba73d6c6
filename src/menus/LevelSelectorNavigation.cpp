/*
 * Adds a high-score label to the paging of the base class. The label is written at the scene
 * start, and again through the afterPaging hook or the "SetHighScoreText" operation.
 */
#include "menus/LevelSelectorNavigation.h"

#include <string>

#include "save/ScoreManager.h"

namespace game {

void LevelSelectorNavigation::fields(platform::FieldVisitor& f) {
    pagingFields(f);
    f("highScoreText", highScoreText);
}

void LevelSelectorNavigation::operations(platform::OperationVisitor& ops) {
    pagingOperations(ops);
    ops("SetHighScoreText", [this] { SetHighScoreText(); });
}

void LevelSelectorNavigation::onSceneStart() {
    SetHighScoreText();
}

void LevelSelectorNavigation::SetHighScoreText() {
    const std::vector<int>& scores = ScoreManager::highScores();
    // Pages count from 1, so page 3 reads scores[2]. A page of 0 would wrap to a huge index, fail
    // the size test below and show 0.
    const auto index = static_cast<std::size_t>(currPage() - 1);
    const int score = index < scores.size() ? scores[index] : 0;
    if (highScoreText) highScoreText->text = "HIGHSCORE: " + std::to_string(score);
}

}  // namespace game
