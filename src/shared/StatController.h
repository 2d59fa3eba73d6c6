#pragma once
// The level's tallies and their read-outs: the HUD's coins, hit points and score, the coins
// collected and the score on the win and lose panels, and the level's high score, raised and
// saved as soon as the score beats it.
#include <optional>

#include "platform/core/Color.h"
#include "platform/core/SceneService.h"
#include "platform/ui/UiControls.h"

namespace game {

class StatController : public platform::SceneService<StatController> {
  public:
    QUORVANE_COMPONENT(StatController)

    platform::Handle<platform::Text> coinText;
    platform::Handle<platform::Text> healthText;
    platform::Handle<platform::Text> scoreText;
    platform::Handle<platform::Text> winCoinText;
    platform::Handle<platform::Text> loseCoinText;
    platform::Handle<platform::Text> winScoreText;
    platform::Handle<platform::Text> loseScoreText;
    int sceneCoinAmount = 0;      ///< the coin balance when the level started
    int sceneScoreAmount = 0;     ///< the level's score; raised by its users
    int setHighScoreOfIndex = 0;  ///< this level's slot in the high-score table
    /// The HP read-out's colour below kLowHealth hit points: a warm warning on top of the number.
    platform::Color lowHealthColor{1.0f, 0.45f, 0.2f, 1.0f};
    static constexpr int kLowHealth = 30;

    void fields(platform::FieldVisitor& f) override;
    void onSceneStart() override;

    /// "COINS: " + balance on the HUD, "COINS COLLECTED: " + coins since the start on both panels.
    void SetCoinText();
    /// "HP: " + hp on the HUD, in lowHealthColor below kLowHealth, else in its own colour.
    void SetHealthText(int hp);
    /// "SCORE: " + score on both panels and the HUD; stores and saves a strictly better high score.
    void SetScoreText();

  private:
    std::optional<platform::Color> healthColor_;  // the read-out's own colour, kept when first warmed
};

}  // namespace game
