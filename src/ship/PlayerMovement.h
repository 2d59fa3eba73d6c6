#pragma once
// Flies the player's ship: it always moves forward along its heading, the joystick turns it and,
// by how far it is pushed, sets its speed between a minimum and a maximum. The dash button gives
// a short burst at the dash speed, then a cooldown; a speed boost holds the ship at top speed.
#include "platform/core/SceneObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Joystick.h"
#include "platform/view/Rendering.h"
#include "shared/ShipStatus.h"

namespace game {

class PlayerMovement : public platform::Component, public IDashStatus {
  public:
    QUORVANE_COMPONENT(PlayerMovement)

    platform::Handle<platform::Joystick> joystick;    ///< the level's joystick; set at level start
    platform::ObjectRef ship;                         ///< the transform that is turned; its up is the heading
    platform::Handle<platform::Particles> smoke;      ///< the ship's smoke, off until the ship is released
    platform::Handle<platform::Rigidbody> player_rb;  ///< this object's rigid body, found at scene start

    bool can_move = false;    ///< steered on physics steps; false until StartMovement
    bool can_dash = false;    ///< a dash may start now
    bool speedBoost = false;  ///< a speed boost holds the ship at max_move_speed

    float max_move_speed = 500.0f;    ///< speed at full deflection (raised during a boost)
    float min_move_speed = 200.0f;    ///< speed with the joystick at rest
    float speedBoostAmount = 200.0f;  ///< what a boost adds to max_move_speed and dash_speed
    float rot_speed = 10.0f;     ///< each step turns by (step seconds × rot_speed) of the remaining turn
    float dash_speed = 1200.0f;  ///< speed during a dash (raised during a boost)
    float dash_cooldown = 1.0f;  ///< seconds after a dash ends before the next is allowed
    float dash_time = 0.25f;     ///< seconds a dash lasts

    platform::Vec2 last_dir{0.0f};  ///< the last non-zero joystick direction

    void fields(platform::FieldVisitor& f) override;
    void onSceneStart() override;
    void onPhysicsStep(float dt) override;

    /// Releases the ship: plays the smoke and lets it move and dash.
    void StartMovement();
    /// Starts a dash when one is allowed (plays "dash"); otherwise does nothing.
    void Dash();
    /// Raises top and dash speed by speedBoostAmount and holds the ship at top speed.
    void BoostSpeed();
    /// Takes one speedBoostAmount off top and dash speed again and ends the hold at top speed.
    void UnBoostSpeed();
    /// The dash's sequence: the dash for dash_time, then the cooldown, then dashing is allowed again.
    platform::Sequence ReInitializeDash();

    /// True while a dash is under way.
    bool is_dashing() const override { return is_dashing_; }

  private:
    void Move(float dt);
    void Rotate(float dt);
    platform::Vec2 joystickDirection() const;

    bool is_dashing_ = false;
};

}  // namespace game
