#pragma once
// The title screen's blinking cursor: the image on the same object fades from opaque white to
// transparent in a second and back in the next, without end.
#include "platform/core/SceneObject.h"
#include "platform/ui/UiControls.h"

namespace game {

class CursorAnimation : public platform::Component {
  public:
    QUORVANE_COMPONENT(CursorAnimation)

    void onSceneStart() override;

    /// The image on this object, taken when the scene starts.
    platform::Handle<platform::Image> image;
    /// Seconds of one blink half; set to 1 when the scene starts.
    float tweenTime = 1.0f;
};

}  // namespace game
