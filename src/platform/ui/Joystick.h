#pragma once
// The on-screen joystick: a pointer held on it gives a direction of length 0 to 1, pointing from
// the centre of its rectangle to the pointer and reaching length 1 at `radius` UI units from the
// centre; the keys and the gamepad stick (Input's joystick sources) drive the same direction
// while no pointer holds it. At rest the direction is exactly zero.
#include "platform/core/Math.h"
#include "platform/ui/UiControls.h"

namespace platform {

class Joystick : public UiControl {
  public:
    QUORVANE_COMPONENT(Joystick)

    /// UI units from the centre at which the direction reaches length 1; 0 or less: half the
    /// shorter side of the joystick's rectangle.
    float radius = 0.0f;
    /// Read the keys and gamepad stick while no pointer holds the joystick.
    bool followsSources = true;
    /// Optional knob drawn at the direction: its anchored position is set to direction × radius.
    ObjectRef handle;

    void fields(FieldVisitor& f) override;

    /// Length 0 to 1, y up.
    Vec2 direction() const { return direction_; }
    float horizontal() const { return direction_.x; }
    float vertical() const { return direction_.y; }
    /// True while a pointer holds it.
    bool isHeld() const { return pointerId_ >= 0; }

    /// The UI reads the sources once per frame, after routing the pointers.
    void readSources(Vec2 sourceDirection);

    void onSwitchOn() override;
    void onSwitchOff() override;

  protected:
    bool pointerPressed(int pointerId, Vec2 canvasPosition) override;
    void pointerMoved(int pointerId, Vec2 canvasPosition) override;
    void pointerReleased(int pointerId, bool over) override;
    bool followsDrag() const override { return true; }

  private:
    float effectiveRadius() const;
    void setDirection(Vec2 direction);

    Vec2 direction_{0.0f};
    int pointerId_ = -1;
};

}  // namespace platform
