#pragma once
// A slideshow of panels (the intro): each slide is shown for `panelTime` seconds in turn, the last
// one `endFrameTime` seconds longer, then `sceneToLoad` is loaded, after a fade to black when
// `shouldFadeAtEnd` is set. It runs once per scene load. Once the first slide has had its time the
// optional `skipButton` shows, and `Skip` (bound to it) leaves for `sceneToLoad` at once, the
// same way the end would.
#include <string>
#include <vector>

#include "platform/core/SceneObject.h"

namespace game {

class AnimationSequencer : public platform::Component {
  public:
    QUORVANE_COMPONENT(AnimationSequencer)

    std::vector<platform::ObjectRef> animationPanels;  ///< the slides, in showing order
    float panelTime = 3.0f;                            ///< seconds each slide is shown
    float endFrameTime = 1.0f;                         ///< extra seconds for the last slide
    std::string sceneToLoad;
    bool shouldFadeAtEnd = true;
    /// Optional: hidden until the first slide has had its time, then shown (the SKIP button).
    platform::ObjectRef skipButton;
    /// The slide being shown, from 0.
    int index = 0;

    void fields(platform::FieldVisitor& f) override;
    void operations(platform::OperationVisitor& ops) override;
    void onSceneStart() override;

    /// Switches every slide off.
    void DisableAllPanels();
    /// Ends the slideshow now and leaves for `sceneToLoad` as its end does; once it is leaving,
    /// nothing more happens.
    void Skip();

  private:
    platform::Sequence slideshow();
    void leave();

    platform::SequenceHandle running_;
    bool leaving_ = false;
};

}  // namespace game
