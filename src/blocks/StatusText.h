#pragma once
// The level's pop-up message ("HEALTH +", "FIREPOWER +", "EXTRA SPEED!"): on request the label
// shows the message, grows its font, holds, shrinks back and clears itself.
#include <string>
#include <string_view>

#include "platform/core/SceneObject.h"
#include "platform/core/Tween.h"
#include "platform/ui/UiControls.h"

namespace game {

class StatusText : public platform::Component {
  public:
    QUORVANE_COMPONENT(StatusText)

    int fontMin = 20;            ///< font size at the start of the grow and the end of the shrink
    int fontMax = 60;            ///< font size at the end of the grow and the start of the shrink
    float tweenTimeIn = 0.25f;   ///< seconds the grow takes
    float tweenTimeOut = 0.25f;  ///< seconds the shrink takes
    float animationTime = 1.5f;  ///< seconds from the start of the grow to the start of the shrink

    void fields(platform::FieldVisitor& f) override;
    void onSceneStart() override;

    /// Shows `message` and returns its grow-and-shrink sequence; the caller runs it on its own
    /// component, so it lives and dies with the caller, not with the label.
    platform::Sequence StartAnimation(std::string_view message);

  private:
    static platform::Sequence animate(platform::Handle<StatusText> self);
    void setFontSize(float size);

    platform::Handle<platform::Text> text;
    platform::TweenHandle tweenIn;
    platform::TweenHandle tweenOut;
};

}  // namespace game
