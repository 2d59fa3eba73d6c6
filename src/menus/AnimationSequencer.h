#pragma once
// A slideshow of panels (the intro): each slide is shown for `panelTime` seconds in turn, the last
// one `endFrameTime` seconds longer, then `sceneToLoad` is loaded, after a fade to black when
// `shouldFadeAtEnd` is set. It runs once per scene load and cannot be skipped.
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
    /// The slide being shown, from 0.
    int index = 0;

    void fields(platform::FieldVisitor& f) override;
    void operations(platform::OperationVisitor& ops) override;
    void onSceneStart() override;

    /// Switches every slide off.
    void DisableAllPanels();

  private:
    platform::Sequence slideshow();
};

}  // namespace game
