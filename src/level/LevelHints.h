#pragma once
// The first level's hints for a new pilot: "drag to steer" by the joystick, "hold FIRE" by the
// fire button and "DASH smashes debris" by the dash button. They come up with the game controls
// on the first play of the level and each fades away once the pilot has done what it says:
// steered, fired, dashed. Shown once: the record of HintManager is written when the controls
// first come up with the hints on them, and later plays show none.
#include "platform/core/Component.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/PanelGroup.h"
#include "platform/ui/UiControls.h"

namespace game {

class LevelHints : public platform::Component {
  public:
    QUORVANE_COMPONENT(LevelHints)

    platform::Handle<platform::Joystick> joystick;
    platform::Handle<platform::Button> fireButton;
    /// Each hint's panel group: faded out, then switched off, once its hint is done.
    platform::Handle<platform::PanelGroup> steerHint;
    platform::Handle<platform::PanelGroup> fireHint;
    platform::Handle<platform::PanelGroup> dashHint;
    float fadeTime = 0.4f;  ///< seconds a done hint takes to fade away

    void fields(platform::FieldVisitor& f) override;
    void onSceneStart() override;
    void onFrame(float dt) override;

  private:
    void dismiss(platform::Handle<platform::PanelGroup> hint, bool& done);

    bool steered_ = false;
    bool fired_ = false;
    bool firePressed_ = false;
    bool dashed_ = false;
    bool recorded_ = false;
};

}  // namespace game
