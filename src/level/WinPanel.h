#pragma once
// The win panel, shown when the last wave is cleared (the wave system switches its object on).
// When first shown it locks the game controls, silences the music, stops the ship, plays "win",
// unlocks the next level and fades in. Its buttons lead on to the next level, replay this one, go
// to the level selection (and the shop) or end the game; the last level's panel offers the end
// instead of a next level.
#include "level/PanelFlow.h"
#include "menus/AsyncLoadManager.h"
#include "platform/core/Audio.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/PanelGroup.h"

namespace game {

class WinPanel : public platform::Component, public LevelPanel {
  public:
    QUORVANE_COMPONENT(WinPanel)

    float tweenTime = 0.5f;                             ///< seconds of the fade-in
    platform::Handle<platform::PanelGroup> winPanelCG;  ///< its own panel group, taken when shown
    /// The next level's number: NextLevel loads it, and winning unlocks level index levelToLoad - 1.
    int levelToLoad = 0;
    platform::Handle<platform::PanelGroup> gameControlCG;
    /// The player's ship, set by the level start-up.
    platform::ObjectRef player;
    platform::Handle<AsyncLoadManager> asyncLoadManager;
    platform::Handle<platform::AudioSource> ambientAudioSource;

    void fields(platform::FieldVisitor& f) override;
    void operations(platform::OperationVisitor& ops) override;
    /// The steps of the win, run once when the panel's object is first switched on.
    void onCreate() override;
    /// Up while its object is shown.
    bool isUp() const override { return object().isActiveInScene(); }

    /// Loads the level numbered `levelToLoad` behind the loading screen.
    void NextLevel();
    /// Loads the level being played again.
    void ReplayLevel();
    /// Fades out, then loads the scene "End".
    void EndGame();
    /// Fades out, then loads the scene "LevelSelection", as the lose panel's button does.
    void AllLevels();
};

}  // namespace game
