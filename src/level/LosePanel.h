#pragma once
// The lose panel, shown when the player's ship dies (its death handler switches the panel's object
// on). When first shown it locks the game controls, silences the music, plays "lose" and fades in.
// Its buttons replay the level or go back to the level selection.
#include "level/PanelFlow.h"
#include "menus/AsyncLoadManager.h"
#include "platform/core/Audio.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/PanelGroup.h"

namespace game {

class LosePanel : public platform::Component, public LevelPanel {
  public:
    QUORVANE_COMPONENT(LosePanel)

    float tweenTime = 0.5f;                              ///< seconds of the fade-in
    platform::Handle<platform::PanelGroup> losePanelCG;  ///< its own panel group, taken when shown
    platform::Handle<platform::PanelGroup> gameControlCG;
    platform::Handle<AsyncLoadManager> asyncLoadManager;
    platform::Handle<platform::AudioSource> ambientAudioSource;

    void fields(platform::FieldVisitor& f) override;
    void operations(platform::OperationVisitor& ops) override;
    /// The steps of the loss, run once when the panel's object is first switched on.
    void onCreate() override;
    /// Up while its object is shown.
    bool isUp() const override { return object().isActiveInScene(); }

    /// Loads the level being played again.
    void ReplayLevel();
    /// Fades out, then loads the scene "LevelSelection".
    void AllLevels();
};

}  // namespace game
