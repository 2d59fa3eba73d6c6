#pragma once
// The level's thumb controls as the player has chosen them in the controls settings
// (ControlsManager): a fixed or floating stick with its dead zone, the stick on the left or (for
// the left-handed) on the right with the buttons on the left, the stick and buttons at the chosen
// size and drawn at the chosen strength. Applied once, when the level's UI is created; the scene
// data lays the controls out for a right-handed player at full size.
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/Joystick.h"

namespace game {

class ControlsLayout : public platform::Component {
  public:
    QUORVANE_COMPONENT(ControlsLayout)

    /// The stick: its own rectangle is the area a floating stick answers in, its base the ring.
    platform::Handle<platform::Joystick> joystick;
    /// The buttons that go to the other side with the stick and grow and fade with it (fire, dash).
    std::vector<platform::ObjectRef> buttons;

    void fields(platform::FieldVisitor& f) override;
    void onCreate() override;
};

}  // namespace game
