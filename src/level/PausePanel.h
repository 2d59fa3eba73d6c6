#pragma once
// The pause panel, opened and closed by the player. Opening locks the game controls, pauses the
// music, fades the panel in and then stops time; resuming restarts time and music, unlocks the
// controls and fades the panel out, then switches its object off. Its buttons also replay the level
// or go back to the level selection, restarting time first so that the load and the fade run.
//
// The pause control of the game controls switches the panel's object on and then calls
// OpenPauseMenu. Opening during the fade-out fades back in from the alpha reached; resuming during
// the fade-in fades out from the alpha reached, and time never stops. A pause that the game asks
// for when the player is away (the window left, the phone turned upright) skips the fade-in with
// StopTimeNow: nothing may move while nobody watches.
#include "level/PanelFlow.h"
#include "menus/AsyncLoadManager.h"
#include "platform/core/Audio.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Tween.h"
#include "platform/ui/PanelGroup.h"

namespace game {

class PausePanel : public platform::Component, public LevelPanel {
  public:
    QUORVANE_COMPONENT(PausePanel)

    float tweenTime = 0.3f;                          ///< seconds of the fade-in and of the fade-out
    platform::Handle<platform::PanelGroup> pauseCG;  ///< its own panel group, taken when created
    platform::Handle<platform::PanelGroup> gameControlCG;
    platform::TweenHandle pauseTweenInstance;  ///< the latest fade; none until the first
    platform::Handle<AsyncLoadManager> asyncLoadManager;
    platform::Handle<platform::AudioSource> ambientAudioSource;

    void fields(platform::FieldVisitor& f) override;
    void operations(platform::OperationVisitor& ops) override;
    void onCreate() override;
    /// Up from OpenPauseMenu until it is resumed or left.
    bool isUp() const override { return open_ && object().isActiveInScene(); }

    /// Pauses the level: time stops once the panel has faded in.
    void OpenPauseMenu();
    /// Ends a fade-in at once: the panel shown whole and time stopped. Does nothing unless the panel
    /// is open (so a pause that was refused stays refused).
    void StopTimeNow();
    /// Restarts time and music and fades the panel out.
    void ResumeLevel();
    /// Restarts time, then loads the level being played again.
    void ReplayLevel();
    /// Restarts time, fades out, then loads the scene "LevelSelection".
    void AllLevels();

  private:
    bool open_ = false;
    /// Time scale 1, and no fade-in left to stop it again.
    void restartTime();
};

}  // namespace game
