#pragma once
// The level pages' paging and the high-score label: page p shows level p, and the label shows
// that level's best score ("HIGHSCORE: " and the number), set again after every page key,
// button or swipe.
#include "menus/PageNavigation.h"
#include "platform/ui/UiControls.h"

namespace game {

class LevelSelectorNavigation : public PageNavigation {
  public:
    QUORVANE_COMPONENT(LevelSelectorNavigation)

    platform::Handle<platform::Text> highScoreText;

    void fields(platform::FieldVisitor& f) override;
    void operations(platform::OperationVisitor& ops) override;
    void onSceneStart() override;

    /// Shows the current page's high score; a level the score record does not reach reads 0.
    void SetHighScoreText();

  protected:
    void afterPaging() override { SetHighScoreText(); }
};

}  // namespace game
