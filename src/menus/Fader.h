#pragma once
// The full-screen black panel of a scene: it fades the scene in from black when the scene starts,
// and on request fades it out to black and then runs the caller's completion, which is where the
// caller loads the next scene. Every screen change goes through the current scene's fader.
//
// Its object carries a PanelGroup (and a black Image over the whole canvas). While it fades out it
// blocks input, so no further button of the fading scene can be pressed.
#include <functional>

#include "platform/core/SceneObject.h"
#include "platform/core/SceneService.h"
#include "platform/core/Tween.h"
#include "platform/ui/PanelGroup.h"

namespace game {

class Fader : public platform::SceneService<Fader> {
  public:
    QUORVANE_COMPONENT(Fader)

    /// Seconds each fade takes.
    static constexpr float kFadeTime = 1.0f;

    /// Opaque black, not interactable, then FadeIn.
    void onSceneStart() override;

    /// Stops blocking input at once and fades from the current alpha to transparent over a second.
    void FadeIn();
    /// Blocks input at once and fades from the current alpha to black over a second, then calls
    /// `OnComplete` once. It takes over from a fade-in still running; a request while a fade-out
    /// runs is ignored, so a second press starts no second scene load.
    void FadeOut(std::function<void()> OnComplete);

    bool isFadingOut() const { return fadingOut_; }

  private:
    platform::TweenHandle fade(float to, std::function<void()> complete);

    platform::Handle<platform::PanelGroup> cg;
    platform::TweenHandle fadeTween_;
    bool fadingOut_ = false;
};

/// Fades the current scene out through its fader, then loads `scene`; without a fader it loads at once.
void fadeToScene(platform::Component& caller, std::string scene);

}  // namespace game
