#pragma once
// The on-screen joystick: a pointer held on it gives a direction of length 0 to 1, pointing from
// the centre of its base to the pointer and reaching length 1 at `radius` UI units from the
// centre; the keys and the gamepad stick (Input's joystick sources) drive the same direction
// while no pointer holds it. At rest the direction is exactly zero.
//
// The base is the drawn ring: the `base` object, or the joystick's own rectangle without one.
// With a base of its own, the joystick's rectangle is the area it answers in: a fixed joystick
// takes a press only on its base; a floating one takes a press anywhere in its area and moves
// its base there (as far as the base stays inside the area), back home when the pointer lets go.
// The base may lie inside the area's object or beside it, drawn over the area; it takes no press
// of its own, so that a press on it reaches the area.
#include "platform/core/Math.h"
#include "platform/ui/UiControls.h"

namespace platform {

class UiRect;

class Joystick : public UiControl, public StickReader {
  public:
    QUORVANE_COMPONENT(Joystick)

    /// UI units from the centre at which the direction reaches length 1; 0 or less: half the
    /// shorter side of the base's rectangle.
    float radius = 0.0f;
    /// Read the keys and gamepad stick while no pointer holds the joystick.
    bool followsSources = true;
    /// Optional knob drawn at the direction: its anchored position is set to direction × radius.
    ObjectRef handle;
    /// Optional ring that a pointer steers round (see above); none: the joystick's own rectangle.
    ObjectRef base;
    /// With a base: the base springs to where a press lands in the joystick's area.
    bool floating = false;
    /// A pointer's pull, as a share of the radius (0 to 0.9), under which the direction stays 0;
    /// beyond it the direction grows from 0 to 1 at the radius, so it never jumps. Keys and the
    /// gamepad stick are not affected.
    float deadZone = 0.0f;

    void fields(FieldVisitor& f) override;

    /// Length 0 to 1, y up.
    Vec2 direction() const { return direction_; }
    float horizontal() const { return direction_.x; }
    float vertical() const { return direction_.y; }
    /// True while a pointer holds it.
    bool isHeld() const { return pointerId_ >= 0; }

    /// The UI reads the sources once per frame, after routing the pointers.
    void readSources(Vec2 sourceDirection) override;
    /// True while it follows the sources and is interactable.
    bool readsStick() const override { return followsSources && isInteractable(); }

    void onSwitchOn() override;
    void onSwitchOff() override;

  protected:
    bool pointerPressed(int pointerId, Vec2 canvasPosition) override;
    void pointerMoved(int pointerId, Vec2 canvasPosition) override;
    void pointerReleased(int pointerId, bool over) override;
    bool followsDrag() const override { return true; }

  private:
    /// The base's rectangle: the base object's, else the joystick's own.
    const UiRect* baseRect() const;
    float effectiveRadius() const;
    void setDirection(Vec2 direction);
    /// Moves a floating base so that its centre is at `canvasPosition`, inside the area.
    void moveBaseTo(Vec2 canvasPosition);
    void sendBaseHome();

    Vec2 direction_{0.0f};
    int pointerId_ = -1;
    bool baseMoved_ = false;
    Vec2 baseHome_{0.0f};  // the base's offset before a floating press moved it
};

}  // namespace platform
